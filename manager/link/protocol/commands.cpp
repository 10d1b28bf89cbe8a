/*
 * Builds the text of every command the manager sends to a controller, and exposes the table that
 * defines them. Each Comando has one table entry, reached by indexing with the enumerator, whose
 * text is either the whole command or the start that a builder completes. Most builders append
 * their parameters and pass the result through AdicionaCheck, which wraps it in parentheses with a
 * two-digit checksum; the clock and closing-total commands are wrapped by hand with no checksum.
 * Builders that validate input return a ComandoMontado, which carries an empty text and
 * kErroParametros when a field is refused.
 */
#include "dvq/protocol/commands.h"

#include <cstdio>

#include "dvq/protocol/field_values.h"
#include "dvq/protocol/frame.h"
#include "platform/text/strict_number.h"

namespace dvq::protocol {

namespace {

using F = Forma;
using R = Remetente;
using C = Comando;

// One entry per Comando, in the enumeration's order. Entries of form Fixo hold a complete
// parenthesised command that is sent as it stands; the other texts are a start that framed() or a
// hand-built frame completes.
constexpr std::array kTabela{
    DefinicaoComando{C::Status, "ComandoStatus", F::Fixo, "(&S)", 1200, 1, R::Ambos},
    DefinicaoComando{C::StatusTgx, "ComandoStatusTgx", F::Moldado, "?S", 1200, 1, R::Novo},
    DefinicaoComando{C::Abastecimento, "ComandoAbastecimento", F::ConformeControlador, "&A", 1200, 1,
                     R::Ambos},
    DefinicaoComando{C::AbastecimentoEstendido, "ComandoAbastecimentoEstendido", F::Moldado, "&@",
                     1200, 1, R::Novo},
    DefinicaoComando{C::Incrementa, "ComandoIncrementa", F::Fixo, "(&I)", kSemResposta, 1, R::Ambos},
    DefinicaoComando{C::Visualizacao, "ComandoVisualizacao", F::ConformeControlador, "&V", 1200, 1,
                     R::Ambos},
    DefinicaoComando{C::VisualizacaoTag, "ComandoVisualizacaoTag", F::Moldado, "?V", 1200, 1, R::Novo},
    DefinicaoComando{C::LeituraCartao, "ComandoLeituraCartao", F::Fixo, "(?A80)", 1200, 1, R::Novo},
    DefinicaoComando{C::ConfirmaCartao, "ComandoConfirmaCartao", F::Moldado, "?I", kSemResposta, 1,
                     R::Novo},
    DefinicaoComando{C::Diagnostico, "ComandoDiagnostico", F::Fixo, "(&F)", 1200, 1, R::Novo},
    DefinicaoComando{C::DiagnosticoSensor, "ComandoDiagnosticoSensor", F::Fixo, "(?D)", 1200, 1,
                     R::Novo},
    DefinicaoComando{C::DiagnosticoWireless, "ComandoDiagnosticoWireless", F::Moldado, "&W", 1200, 1,
                     R::Novo},
    DefinicaoComando{C::NumeroSerie, "ComandoNumeroSerie", F::Fixo, "(&T99N3A)", 1000, 1, R::Ambos},
    DefinicaoComando{C::Totais, "ComandoTotais", F::Moldado, "&T", 2000, 1, R::Ambos},
    DefinicaoComando{C::PrecoUnitario, "ComandoPrecoUnitario", F::Moldado, "&U", 2000, 1, R::Ambos},
    DefinicaoComando{C::Preset, "ComandoPreset", F::Moldado, "&P", 2000, 1, R::Ambos},
    DefinicaoComando{C::Modo, "ComandoModo", F::Moldado, "&M", 2000, 1, R::Ambos},
    DefinicaoComando{C::FatorMultiplicador, "ComandoFatorMultiplicador", F::Moldado, "&D", 2000, 1,
                     R::Novo},
    DefinicaoComando{C::GravaEncerrante, "ComandoGravaEncerrante", F::SemMolde, "&E", 2000, 1,
                     R::Ambos},
    DefinicaoComando{C::Relogio, "ComandoRelogio", F::SemMolde, "&H", 1000, 4, R::Ambos},
    DefinicaoComando{C::Calendario, "ComandoCalendario", F::Moldado, "&CH02", 1000, 1, R::Novo},
    DefinicaoComando{C::LeConfiguracao, "ComandoLeConfiguracao", F::Fixo, "(&R)", 2000, 1, R::Ambos},
    DefinicaoComando{C::LeConfiguracaoTgx, "ComandoLeConfiguracaoTgx", F::Fixo, "(?R)", 2000, 1,
                     R::Novo},
    DefinicaoComando{C::ConfiguraBico, "ComandoConfiguraBico", F::Moldado, "&C", kSemResposta, 1,
                     R::Ambos},
    DefinicaoComando{C::ConfiguraTgx, "ComandoConfiguraTgx", F::Moldado, "?CI", kSemResposta, 1,
                     R::Novo},
    DefinicaoComando{C::ConfiguraSensor, "ComandoConfiguraSensor", F::Moldado, "?CI0", kSemResposta, 1,
                     R::Novo},
    DefinicaoComando{C::ApagaAbastecimentos, "ComandoApagaAbastecimentos", F::Moldado, "&C#", 10000, 1,
                     R::Ambos},
    DefinicaoComando{C::ApagaCartoes, "ComandoApagaCartoes", F::Moldado, "?F", kSemResposta, 1,
                     R::Novo},
    DefinicaoComando{C::GravaCartao, "ComandoGravaCartao", F::Moldado, "?F", 2000, 3, R::Novo},
    DefinicaoComando{C::ApagaCartao, "ComandoApagaCartao", F::Moldado, "?FFFA", 1000, 1, R::Novo},
    DefinicaoComando{C::LeCartao, "ComandoLeCartao", F::Moldado, "?LF", 1000, 1, R::Novo},
    DefinicaoComando{C::LeEnderecos, "ComandoLeEnderecos", F::Moldado, "&LE01", 500, 1, R::Ambos},
    DefinicaoComando{C::LeRegistro, "ComandoLeRegistro", F::Moldado, "&LR", 500, 1, R::Ambos},
    DefinicaoComando{C::LePonteiroEventos, "ComandoLePonteiroEventos", F::Fixo, "(&LP000082)", 1000, 3,
                     R::Novo},
    DefinicaoComando{C::LeEvento, "ComandoLeEvento", F::Moldado, "&LL", 1500, 1, R::Novo},
    DefinicaoComando{C::LeTextoEvento, "ComandoLeTextoEvento", F::Moldado, "&LT", 1000, 2, R::Novo},
    DefinicaoComando{C::Manual, "ComandoManual", F::ComoDigitado, "", 2000, 1, R::Ambos},
};

// Evaluated at compile time: if entry i is not for enumerator i the build fails, which lets
// Definicao index the array directly.
static_assert(
    [] {
        for (std::size_t i = 0; i < kTabela.size(); ++i)
            if (static_cast<std::size_t>(kTabela[i].comando) != i)
                return false;
        return true;
    }(),
    "the command table follows the order of enum Comando");

std::string_view texto(Comando comando) { return Definicao(comando).texto; }

// Appends rest to the command's text and frames it: Totais with rest "01T" gives "&T01T", sent as
// "(&T01T" plus two hex checksum digits and ")". A parenthesis in rest is dropped by
// AdicionaCheck, so it cannot end the frame.
std::string framed(Comando comando, std::string_view rest = {})
{
    std::string body(texto(comando));
    body += rest;
    return AdicionaCheck(body);
}

// Pads on the left only; a wider value comes back whole, so padLeft("12", 4) gives "0012" and
// padLeft("12345", 4) gives "12345".
std::string padLeft(std::string_view value, std::size_t width, char fill = '0')
{
    std::string text(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), fill);
    return text;
}

// An empty text yields an empty string, so the field is simply left out of the command.
std::string firstChar(std::string_view text) { return std::string(text.substr(0, 1)); }

// Zero-pads to width without cutting: digits(7, 2) gives "07", while 123 at width 2 gives "123".
std::string digits(unsigned value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", width, value);
    return text;
}

// Guards the two-digit fields so digits(value, 2) yields exactly two characters and no negative
// value reaches the unsigned conversion.
bool fitsTwoDigits(int value) { return value >= 0 && value <= 99; }

ComandoMontado refused() { return {{}, kErroParametros}; }

}  // namespace

std::span<const DefinicaoComando> TabelaComandos() { return kTabela; }

const DefinicaoComando& Definicao(Comando comando)
{
    // The table lists the commands in the enumeration's order.
    return kTabela[static_cast<std::size_t>(comando)];
}

std::string ComandoStatus() { return std::string(texto(C::Status)); }
std::string ComandoStatusTgx() { return framed(C::StatusTgx); }

std::string ComandoAbastecimento(const Controlador& controlador, Gerente gerente)
{
    // Only the new manager talking to an identifier controller uses a framed form, chosen newest
    // first: firmware 2.0 or later gets the extended command, 1.0 or later the checksummed one;
    // every other case, older firmware included, falls back to the plain command.
    if (gerente == Gerente::Novo && controlador.tipo == kTipoIdentificador) {
        if (controlador.firmware >= Versao::De(2, 0))
            return ComandoAbastecimentoEstendido();
        if (controlador.firmware >= Versao::De(1, 0))
            return framed(C::Abastecimento);
    }
    return "(&A)";
}

std::string ComandoAbastecimentoEstendido() { return framed(C::AbastecimentoEstendido); }
std::string ComandoIncrementa() { return std::string(texto(C::Incrementa)); }

std::string ComandoVisualizacao(const Controlador& controlador, Gerente gerente)
{
    if (gerente == Gerente::Novo && controlador.tipo == kTipoIdentificador)
        return framed(C::Visualizacao);
    return "(&V)";
}

std::string ComandoVisualizacaoTag() { return framed(C::VisualizacaoTag); }

std::string ComandoLeituraCartao(const Controlador& controlador)
{
    // Other controller types get no card reader command; the empty result tells the caller there
    // is nothing to send.
    if (controlador.tipo != kTipoIdentificador)
        return {};
    return std::string(texto(C::LeituraCartao));
}

std::string ComandoConfirmaCartao() { return framed(C::ConfirmaCartao); }
std::string ComandoDiagnostico() { return std::string(texto(C::Diagnostico)); }
std::string ComandoDiagnosticoSensor() { return std::string(texto(C::DiagnosticoSensor)); }
std::string ComandoDiagnosticoWireless() { return framed(C::DiagnosticoWireless); }
std::string ComandoNumeroSerie() { return std::string(texto(C::NumeroSerie)); }

std::string ComandoTotais(std::string_view bico, std::string_view tipo)
{
    return framed(C::Totais, std::string(bico) + firstChar(tipo));
}

std::string ComandoPrecoUnitario(std::string_view bico, std::string_view preco, Gerente gerente)
{
    // The old manager sends a price of at least four digits, so "350" becomes "0350" and bico "01"
    // gives the body "&U01000350"; the new manager sends the price as given.
    const std::string price = gerente == Gerente::Antigo ? padLeft(preco, 4) : std::string(preco);
    return framed(C::PrecoUnitario, std::string(bico) + "00" + price);
}

std::string ComandoPreset(std::string_view bico, std::string_view valor)
{
    return framed(C::Preset, std::string(bico) + padLeft(valor, 6));
}

std::string ComandoModo(std::string_view bico, std::string_view modo)
{
    return framed(C::Modo, std::string(bico) + firstChar(modo));
}

std::string ComandoFatorMultiplicador(std::string_view bico, std::string_view valor)
{
    return framed(C::FatorMultiplicador, std::string(bico) + padLeft(valor, 6));
}

ComandoMontado ComandoGravaEncerrante(std::string_view bico, std::string_view valor)
{
    // Unframed: a ")" in either field would end the frame early and let the
    // rest reach the controller as a command of its own.
    if (bico.size() != 2 || !platform::text::IsAllHexDigits(bico))
        return refused();
    if (!valor.empty() && !platform::text::IsAllDigits(valor))
        return refused();
    // Pads to eight digits and keeps the first eight: "42" becomes "00000042", an empty value
    // "00000000", and "123456789" is cut to "12345678".
    const std::string value = padLeft(valor, 8).substr(0, 8);
    return {"(" + std::string(texto(C::GravaEncerrante)) + std::string(bico) + value + ")", {}};
}

// With a checksum the text is reframed, which removes any parentheses typed and wraps the rest;
// without it the text goes out exactly as entered.
std::string ComandoManual(std::string_view texto, bool comChecksum)
{
    return comChecksum ? AdicionaCheck(texto) : std::string(texto);
}

ComandoMontado ComandoRelogio(int dia, int hora, int minuto)
{
    if (!fitsTwoDigits(dia) || !fitsTwoDigits(hora) || !fitsTwoDigits(minuto))
        return refused();
    // Built by hand without a checksum: day 5, hour 14, minute 3 gives "(&H051403)".
    return {"(" + std::string(texto(C::Relogio)) + digits(dia, 2) + digits(hora, 2) +
                digits(minuto, 2) + ")",
            {}};
}

ComandoMontado ComandoCalendario(int dia, int mes, int ano)
{
    if (!fitsTwoDigits(dia) || !fitsTwoDigits(mes) || ano < 0)
        return refused();
    // Only the year's last two digits are sent: day 1, month 2 and year 123 append "010223". A
    // negative year is refused because its remainder would be negative.
    return {framed(C::Calendario, digits(dia, 2) + digits(mes, 2) + digits(ano % 100, 2)), {}};
}

std::string ComandoLeConfiguracao() { return std::string(texto(C::LeConfiguracao)); }
std::string ComandoLeConfiguracaoTgx() { return std::string(texto(C::LeConfiguracaoTgx)); }

namespace {

// Checks length only; the characters themselves pass through unchecked.
bool twoCharacters(std::string_view field) { return field.size() == 2; }

}  // namespace

ComandoMontado ComandoConfiguraBico(std::string_view marca, std::string_view canal,
                                    std::string_view codigoVirgula, std::string_view bico,
                                    std::string_view numeroBicos)
{
    if (marca.empty())
        return refused();
    // The identifier system takes the same four fields under its own command, so the brand is
    // dropped and ComandoConfiguraTgx validates and builds the rest.
    if (marca == kMarcaSistemaIdentificador)
        return ComandoConfiguraTgx(canal, codigoVirgula, bico, numeroBicos);
    if (!twoCharacters(canal) || !twoCharacters(codigoVirgula) || !twoCharacters(bico) ||
        !twoCharacters(numeroBicos))
        return refused();
    return {framed(C::ConfiguraBico, std::string(marca) + std::string(canal) +
                                         std::string(codigoVirgula) + std::string(bico) +
                                         std::string(numeroBicos)),
            {}};
}

ComandoMontado ComandoConfiguraTgx(std::string_view canal, std::string_view campo3,
                                   std::string_view campo4, std::string_view campo5)
{
    if (!twoCharacters(canal) || !twoCharacters(campo3) || !twoCharacters(campo4) ||
        !twoCharacters(campo5))
        return refused();
    return {framed(C::ConfiguraTgx, std::string(canal) + std::string(campo3) + std::string(campo4) +
                                        std::string(campo5)),
            {}};
}

std::string ComandoConfiguraSensor(int canal, int bico, FuncaoSensor funcao)
{
    // Set by the switch for the four functions; any other value leaves it empty and the command
    // carries only channel and nozzle.
    std::string_view pairs;
    switch (funcao) {
    case FuncaoSensor::BombaCombustivel: pairs = "20FE"; break;
    case FuncaoSensor::BombaLavagem: pairs = "00FA"; break;
    case FuncaoSensor::Relogio: pairs = "10F2"; break;
    case FuncaoSensor::Acesso: pairs = "27EA"; break;
    }
    // Channel and nozzle are written unpadded, so channel 3 and nozzle 12 give "3012" ahead of the
    // pair code.
    return framed(C::ConfiguraSensor,
                  std::to_string(canal) + "0" + std::to_string(bico) + std::string(pairs));
}

ComandoMontado ComandoApagaAbastecimentos(std::string_view numeroGuarda)
{
    // Exactly eight decimal digits are required before a command that erases records is built.
    if (numeroGuarda.size() != 8 || !platform::text::IsAllDigits(numeroGuarda))
        return refused();
    return {framed(C::ApagaAbastecimentos, numeroGuarda), {}};
}

char DigitoFlagsCartao(bool liberaBomba, bool apenasTurnos, bool lavagem)
{
    // Each flag sets one bit above the lowest, so the result is an even hex digit from 0 to E:
    // liberaBomba alone gives '2', all three give 'E'.
    const int flags = (liberaBomba ? 2 : 0) + (apenasTurnos ? 4 : 0) + (lavagem ? 8 : 0);
    return "0123456789ABCDEF"[flags];
}

std::string ComandoApagaCartoes()
{
    return framed(C::ApagaCartoes, "00L" + std::string(16, '0') + "00" + "000001" + "00000000");
}

std::string ComandoGravaCartao(char flags, char tipo, std::string_view codigo,
                               const std::array<std::string_view, 4>& horarios)
{
    // Flags, type and 'G' come first; the code and the four times are appended as given, with no
    // length or content check.
    std::string rest{flags, tipo, 'G'};
    rest += codigo;
    for (std::string_view hhmm : horarios)
        rest += hhmm;
    return framed(C::GravaCartao, rest);
}

std::string ComandoApagaCartao(std::string_view codigo, std::string_view posicao)
{
    // The position is padded to six digits, so "7" is sent as "000007".
    return framed(C::ApagaCartao,
                  std::string(codigo) + "00" + padLeft(posicao, 6) + "00000000");
}

std::string ComandoLeCartao(std::uint32_t posicao) { return framed(C::LeCartao, digits(posicao, 6)); }

std::string ComandoLeEnderecos(unsigned bloco)
{
    // Only the block's lowest four bits are used, as one hex digit followed by '0': block 17 sends
    // "10".
    return framed(C::LeEnderecos, std::string{"0123456789ABCDEF"[bloco % 16], '0'});
}

std::string ComandoLeRegistro(unsigned registro) { return framed(C::LeRegistro, digits(registro, 4)); }
std::string ComandoLePonteiroEventos() { return std::string(texto(C::LePonteiroEventos)); }
std::string ComandoLeEvento(unsigned evento) { return framed(C::LeEvento, digits(evento, 4)); }
std::string ComandoLeTextoEvento(unsigned codigo) { return framed(C::LeTextoEvento, digits(codigo, 4)); }

}  // namespace dvq::protocol
