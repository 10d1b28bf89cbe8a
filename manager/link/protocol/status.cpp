/*
 * Decodes the controller's status reply into per-nozzle state letters. In full-length replies it
 * also decodes an automation block: type, firmware and monitor versions, network flag and battery
 * voltage. DecodificaStatus checks the frame, copies the letter run and then calls
 * DecodificaAutomacao with the caller's mark. After that, TStatus::LetraBico and StatusDaLetra
 * turn one nozzle's letter into a state, and TextoStatusBico turns the state into display text.
 */
#include "dvq/protocol/status.h"

#include <algorithm>

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"
#include "platform/text/strict_number.h"

namespace dvq::protocol {

namespace {

constexpr std::size_t kPrimeiraLetra = 3;
constexpr std::size_t kUltimaLetra = 34;
// Volts per unit of the battery field.
constexpr double kPassosPorVolt = 10.2;

// "d.h": a decimal digit, any character, a hex digit worth tenths.
std::optional<Versao> version(std::string_view text)
{
    const auto whole = platform::text::ParseDigits(text.substr(0, 1));
    const auto tenths = platform::text::ParseHex(text.substr(2, 1));
    if (!whole || !tenths)
        return std::nullopt;
    // A tenths digit is hex, so "1.F" gives 1*10+15 = 25, which ranks at or above version 2.0.
    return Versao{static_cast<int>(*whole * 10 + *tenths)};
}

}  // namespace

std::optional<TStatusBico> StatusDaLetra(char letra)
{
    switch (letra) {
    case 'A': return TStatusBico::Abastecendo;
    case 'B': return TStatusBico::Bloqueada;
    case 'C': return TStatusBico::Concluiu;
    case 'E': return TStatusBico::AguardaLiberacao;
    case 'F': return TStatusBico::Falha;
    case 'L': return TStatusBico::Livre;
    case 'P': return TStatusBico::Pronta;
    default: return std::nullopt;
    }
}

std::string_view TextoStatusBico(TStatusBico status)
{
    switch (status) {
    case TStatusBico::Abastecendo: return "Abastecendo..";
    case TStatusBico::Bloqueada: return "Bloqueada";
    case TStatusBico::Concluiu: return "Concluiu";
    case TStatusBico::AguardaLiberacao: return "Aguarda liberação";
    case TStatusBico::Falha: return "Falha";
    case TStatusBico::Livre: return "Livre";
    case TStatusBico::Pronta: return "Pronta";
    }
    // This line is reached only for a value outside the enumerators.
    return {};
}

char TStatus::LetraBico(int bico) const
{
    // Nozzles are one-based. Zero, negative numbers and numbers past the letters received all
    // yield '\0', which StatusDaLetra rejects.
    if (bico < 1 || static_cast<std::size_t>(bico) > letras.size())
        return '\0';
    return letras[static_cast<std::size_t>(bico) - 1];
}

std::optional<TAutomacao> DecodificaAutomacao(std::string_view reply, char marca)
{
    if (reply.size() != kTamanhoStatusCompleto || Letra(reply, 2) != 'S' ||
        Letra(reply, 40) != marca)
        return std::nullopt;
    const std::string_view firmware = *Campo(reply, 41, 3);
    const std::string_view monitor = *Campo(reply, 45, 3);
    TAutomacao a;
    // Each field is stored only when it parses; otherwise its member keeps its default.
    if (const auto type = platform::text::ParseDigits(*Campo(reply, 39, 1)))
        a.tipo = static_cast<int>(*type);
    if ((a.firmware = version(firmware)))
        a.textoFirmware = std::string(firmware);
    if ((a.monitor = version(monitor)))
        a.textoMonitor = std::string(monitor);
    // 'G' at position 48 sets rede to true; any other character sets it to false.
    a.rede = Letra(reply, 48) == 'G';
    // The battery field is two hex digits divided by 10.2. For example, "7A" is 122, which gives
    // about 11.96.
    if (const auto battery = platform::text::ParseHex(*Campo(reply, 49, 2)))
        a.bateria = static_cast<double>(*battery) / kPassosPorVolt;
    return a;
}

std::optional<TStatus> DecodificaStatus(std::string_view reply, char marca)
{
    if (!CheckResposta(reply) || Letra(reply, 2) != 'S')
        return std::nullopt;
    TStatus s;
    s.comprimento = reply.size();
    // Letters are copied from index 2 up to at most index 33, stopping before the reply's last
    // character. A 20-character reply gives last = 19 and copies the 17 letters at indices 2 to
    // 18. A full-length reply gives 32 letters, one per nozzle.
    const std::size_t last = std::min(kUltimaLetra, reply.size() - 1);
    // A reply shorter than 4 characters leaves letras empty, so every LetraBico call returns '\0'.
    if (last >= kPrimeiraLetra)
        s.letras = std::string(reply.substr(kPrimeiraLetra - 1, last - kPrimeiraLetra + 1));
    // Automation data is optional. A reply of another length still decodes its letters, with
    // automacao left empty.
    s.automacao = DecodificaAutomacao(reply, marca);
    return s;
}

}  // namespace dvq::protocol
