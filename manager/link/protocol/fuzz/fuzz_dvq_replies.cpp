// Controller replies as the link reads them off the line: the first input
// byte picks the polled command whose code the parse table looks up, the rest
// is the reply. Every decoder reads the reply whatever the table picks, and
// the frame built around it must check as its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dvq/protocol/frame.h"
#include "dvq/protocol/parse_table.h"
#include "dvq/protocol/poll_reply.h"
#include "every_decoder.h"

using namespace dvq::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto table = TabelaParse();
    const std::string command = "(" + std::string(table[data[0] % table.size()].codigo) + ")";
    // A copy of exactly the reply's length, so a read past it is seen.
    const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Decodificador chosen = EscolheDecodificador(command, reply);
    (void)DecodificaPolling(chosen, reply);
    for (Decodificador d : {Decodificador::Nenhum, Decodificador::Abastecimento, Decodificador::Status,
                            Decodificador::StatusTgx, Decodificador::Visualizacao, Decodificador::VisualizacaoTag,
                            Decodificador::Diagnostico, Decodificador::DiagnosticoSensor, Decodificador::Cartao,
                            Decodificador::Wireless})
        (void)DecodificaPolling(d, reply);
    if (DecodificaPolling(Decodificador::Nenhum, reply))
        std::abort();
    RunEveryDecoder(reply);

    const std::string framed = AdicionaCheck(reply);
    if (!CheckResposta(framed) || !ValidaChecksum(framed))
        std::abort();
    return 0;
}
