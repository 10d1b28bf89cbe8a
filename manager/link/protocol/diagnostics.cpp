/*
 * Decodes diagnostic replies: a general one split into four-character entries, and a wireless one
 * read as pairs of single hex digits.
 */
#include "dvq/protocol/diagnostics.h"

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"
#include "dvq/protocol/nozzle.h"
#include "platform/text/strict_number.h"

namespace dvq::protocol {

namespace {

constexpr std::size_t kEntrada = 4;

std::optional<int> level(char c)
{
    const auto value = platform::text::ParseHex(std::string_view(&c, 1));
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace

std::optional<TDiagnostico> DecodificaDiagnostico(std::string_view reply, char letra)
{
    // "(" + letter + checksum + ")" at the least.
    if (reply.size() < 5 || !CheckResposta(reply) || Letra(reply, 2) != letra)
        return std::nullopt;
    TDiagnostico d;
    d.letra = letra;
    // Starts at the letter and drops the checksum and ")"; a tail shorter than four characters and
    // entries beyond kBicos are ignored, so nine characters give two entries.
    const std::string_view text = reply.substr(2, reply.size() - 5);
    d.texto = std::string(text);
    for (std::size_t at = 0; at + kEntrada <= text.size() && d.entradas.size() < kBicos;
         at += kEntrada)
        d.entradas.push_back({text[at], text[at + 1], std::string(text.substr(at + 2, 2))});
    return d;
}

std::optional<TDiagnosticoWireless> DecodificaDiagnosticoWireless(std::string_view reply)
{
    if (reply.size() != kTamanhoWireless || !CheckResposta(reply) || Letra(reply, 2) != 'W')
        return std::nullopt;
    TDiagnosticoWireless w;
    for (std::size_t k = 0; k < w.niveis.size(); ++k) {
        // Pair k sits at 7 + 2k and 8 + 2k; a character that is not a hex digit leaves that level
        // empty instead of failing the reply.
        w.niveis[k].qualidade = level(Letra(reply, 7 + 2 * k));
        w.niveis[k].sinal = level(Letra(reply, 8 + 2 * k));
    }
    return w;
}

}  // namespace dvq::protocol
