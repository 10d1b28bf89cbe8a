/*
 * Decodes the controller's event log: the ring pointer reply, single event records, and a text
 * line per record. DecodificaEvento splits a reply into code, time, parameters and version;
 * FormataDataEvento turns the time's hex seconds into day/month/year text; LinhaEvento joins both
 * with the requested number into one semicolon-separated line.
 */
#include "dvq/protocol/events.h"

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"
#include "platform/text/strict_number.h"

#include <cstdint>
#include <cstdio>

namespace dvq::protocol {

namespace {

// Through the version at 30..31, the checksum at 32..33 and ")".
constexpr std::size_t kTamanhoEvento = 34;

// Two hex characters name one character of the version; a zero or unparsable code gives none.
std::optional<char> characterOfCode(std::string_view hex)
{
    const auto code = platform::text::ParseHex(hex);
    if (!code || *code == 0)
        return std::nullopt;
    return static_cast<char>(*code);
}

}  // namespace

std::optional<int> DecodificaPonteiroEventos(std::string_view reply)
{
    // The pointer is read as four decimal digits at 3..6, after the letter 'P'.
    if (Letra(reply, 2) != 'P')
        return std::nullopt;
    const auto digits = Campo(reply, 3, 4);
    if (!digits)
        return std::nullopt;
    const auto pointer = platform::text::ParseDigits(*digits);
    // A pointer outside the ring would never be met by a read that wraps at
    // 8192, and the read would not end.
    if (!pointer || *pointer >= kEventosNoAnel)
        return std::nullopt;
    return static_cast<int>(*pointer);
}

std::optional<TEvento> DecodificaEvento(std::string_view reply)
{
    if (reply.size() < kTamanhoEvento || !CheckResposta(reply) || Letra(reply, 2) != 'E')
        return std::nullopt;
    TEvento e;
    // The code is kept as text too; codigo is set only when all four characters are decimal
    // digits.
    e.codigoTexto = std::string(*Campo(reply, 6, 4));
    if (const auto code = platform::text::ParseDigits(e.codigoTexto))
        e.codigo = static_cast<int>(*code);
    e.horario = std::string(*Campo(reply, 10, 8));
    for (std::size_t i = 0; i < e.parametros.size(); ++i)
        e.parametros[i] = std::string(*Campo(reply, 18 + 2 * i, 2));
    const auto major = characterOfCode(*Campo(reply, 28, 2));
    const auto minor = characterOfCode(*Campo(reply, 30, 2));
    // The version is set as "major.minor" only when both halves decode.
    if (major && minor)
        e.versao = std::string{*major, '.', *minor};
    return e;
}

}  // namespace dvq::protocol

namespace dvq::protocol {

namespace {

constexpr long kSegundosAno = 32140800;   // 12 months of 31 days
constexpr long kSegundosMes = 2678400;
constexpr long kSegundosDia = 86400;

// At least two digits, as the controller's dates were always printed: a
// negative number keeps its sign before the digits.
std::string doisDigitos(long v)
{
    char texto[24];
    std::snprintf(texto, sizeof texto, "%.2ld", v);
    return texto;
}

}  // namespace

std::string FormataDataEvento(std::string_view hex)
{
    const auto valor = platform::text::ParseHex(hex);
    if (!valor)
        return {};
    // Read as a signed 32-bit count, so a value with the top bit set turns negative and every part
    // below comes out negative too.
    const long s = static_cast<std::int32_t>(static_cast<std::uint32_t>(*valor));
    // Example: 37760461 seconds gives year 1, month 2, day 3 and 1:01:01, printed as "03/02/01
    // 01:01:01".
    long ano = s / kSegundosAno;
    long r = s % kSegundosAno;
    long mes = r / kSegundosMes;
    r -= mes * kSegundosMes;
    const long dia = r / kSegundosDia;
    const long hora = (r % kSegundosDia) / 3600;
    const long minuto = (r % 3600) / 60;
    const long segundo = r % 60;
    // A count that lands in month 0 is shown as month 12 of the year before.
    if (mes == 0) {
        mes = 12;
        --ano;
    }
    return doisDigitos(dia) + "/" + doisDigitos(mes) + "/" + doisDigitos(ano) + " " + doisDigitos(hora) + ":" +
           doisDigitos(minuto) + ":" + doisDigitos(segundo);
}

std::optional<std::string> LinhaEvento(std::string_view command, std::string_view reply, std::string_view texto)
{
    const auto evento = DecodificaEvento(reply);
    if (!evento || evento->Vazio())
        return std::nullopt;
    // Four characters at 5..8 of the command sent, or empty when the command is shorter.
    const auto numero = Campo(command, 5, 4);
    // Fields are number, version, date, text, each parameter and the raw reply, each followed by
    // ";".
    std::string linha = std::string(numero.value_or("")) + ";" + evento->versao + ";" +
                        FormataDataEvento(evento->horario) + ";" + std::string(texto) + ";";
    for (const std::string& parametro : evento->parametros)
        linha += parametro + ";";
    linha += std::string(reply) + ";";
    return linha;
}

}  // namespace dvq::protocol
