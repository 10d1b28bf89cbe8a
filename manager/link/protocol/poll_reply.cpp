/*
 * Turns a raw polling reply into a typed RespostaPolling, given the decoder that
 * EscolheDecodificador chose. Fuelling and card replies always produce a result that keeps the
 * reply text. The status, tag, view, diagnostic and wireless decoders may fail, and Polling then
 * yields nullopt. For status replies, the letters of nozzles 1 to 32 are mapped to nozzle or tag
 * states, and an unknown letter leaves its slot empty.
 */
#include "dvq/protocol/poll_reply.h"

#include "dvq/protocol/field.h"

namespace dvq::protocol {

namespace {

constexpr std::string_view kSemAbastecimento = "(0)";
// Only the longer fuelling replies are stored fuellings.
constexpr std::size_t kAbastecimentoConfirmavel = 33;

constexpr std::size_t kPosicaoLetraStatus = 2;
constexpr std::size_t kPosicaoMarca = 40;

// Wraps a successful decode in the variant. A failed decode stays nullopt.
template <class Record>
std::optional<RespostaPolling> Polling(std::optional<Record> record)
{
    if (!record)
        return std::nullopt;
    return RespostaPolling(std::move(*record));
}

}  // namespace

bool RespostaAbastecimento::Nenhum() const { return texto == kSemAbastecimento; }

// A reply longer than 33 characters is confirmable, for example a 52-character "&A" reply. A reply
// of exactly 33 characters is not.
bool RespostaAbastecimento::Confirmavel() const { return texto.size() > kAbastecimentoConfirmavel; }

RespostaAbastecimento DecodificaRespostaAbastecimento(std::string_view reply)
{
    return RespostaAbastecimento{std::string(reply), DecodificaAbastecimento(reply)};
}

std::optional<TStatusBicos> DecodificaStatusBicos(std::string_view reply)
{
    const auto status = DecodificaStatus(reply);
    // A reply no longer than kStatusSemLetras carries no nozzle letters, so there is nothing to
    // map.
    if (!status || status->comprimento <= kStatusSemLetras)
        return std::nullopt;
    TStatusBicos bicos;
    // LetraBico gives '\0' for a nozzle beyond the letters received, and StatusDaLetra turns that
    // into an empty slot.
    for (int bico = 1; bico <= 32; ++bico)
        bicos.bicos[static_cast<std::size_t>(bico - 1)] = StatusDaLetra(status->LetraBico(bico));
    return bicos;
}

std::optional<TStatusTag> StatusTagDaLetra(char letra)
{
    switch (letra) {
    case 'A': return TStatusTag::Abastecendo;
    case 'B': return TStatusTag::Bloqueada;
    case 'C': return TStatusTag::Concluiu;
    case 'L': return TStatusTag::Livre;
    case 'E': return TStatusTag::Espera;
    case 'F': return TStatusTag::Falha;
    default: return std::nullopt;
    }
}

std::optional<TStatusTgx> DecodificaStatusTgx(std::string_view reply)
{
    // Only a full-length reply with 'S' at position 2 and the identifier mark at position 40 is an
    // identifier status. The mark is passed on so that the automation check in DecodificaStatus
    // looks for the same mark.
    if (reply.size() != kTamanhoStatusCompleto || Letra(reply, kPosicaoLetraStatus) != 'S' ||
        Letra(reply, kPosicaoMarca) != kMarcaIdentificador)
        return std::nullopt;
    const auto status = DecodificaStatus(reply, kMarcaIdentificador);
    if (!status)
        return std::nullopt;
    TStatusTgx tgx;
    for (int bico = 1; bico <= 32; ++bico)
        tgx.bicos[static_cast<std::size_t>(bico - 1)] = StatusTagDaLetra(status->LetraBico(bico));
    return tgx;
}

std::optional<TDiagnostico> DecodificaDiagnostico(std::string_view reply)
{
    const char letra = Letra(reply, 2);
    // Only the pump and sensor diagnostic letters are accepted. The letter is then passed on to
    // the two-argument overload.
    if (letra != kDiagnosticoBombas && letra != kDiagnosticoSensores)
        return std::nullopt;
    return DecodificaDiagnostico(reply, letra);
}

RespostaCartao DecodificaRespostaCartao(std::string_view reply)
{
    return RespostaCartao{std::string(reply), DecodificaLeituraCartao(reply)};
}

std::optional<RespostaPolling> DecodificaPolling(Decodificador decoder, std::string_view reply)
{
    using D = Decodificador;
    switch (decoder) {
    case D::Abastecimento: return DecodificaRespostaAbastecimento(reply);
    case D::Status: return Polling(DecodificaStatusBicos(reply));
    case D::StatusTgx: return Polling(DecodificaStatusTgx(reply));
    case D::Visualizacao: return Polling(DecodificaVisualizacao(reply));
    case D::VisualizacaoTag: return Polling(DecodificaVisualizacaoTag(reply));
    // Both diagnostic decoders share one path because the reply's own letter tells pumps from
    // sensors.
    case D::Diagnostico:
    case D::DiagnosticoSensor: return Polling(DecodificaDiagnostico(reply));
    case D::Wireless: return Polling(DecodificaDiagnosticoWireless(reply));
    case D::Cartao: return DecodificaRespostaCartao(reply);
    // Nenhum, and any value not listed, ends in nullopt.
    case D::Nenhum: break;
    }
    return std::nullopt;
}

}  // namespace dvq::protocol
