#include "dvq/protocol/events.h"

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"
#include "platform/text/strict_number.h"

namespace dvq::protocol {

namespace {

// Through the version at 30..31, the checksum at 32..33 and ")".
constexpr std::size_t kTamanhoEvento = 34;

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
    e.codigoTexto = std::string(*Campo(reply, 6, 4));
    if (const auto code = platform::text::ParseDigits(e.codigoTexto))
        e.codigo = static_cast<int>(*code);
    e.horario = std::string(*Campo(reply, 10, 8));
    for (std::size_t i = 0; i < e.parametros.size(); ++i)
        e.parametros[i] = std::string(*Campo(reply, 18 + 2 * i, 2));
    const auto major = characterOfCode(*Campo(reply, 28, 2));
    const auto minor = characterOfCode(*Campo(reply, 30, 2));
    if (major && minor)
        e.versao = std::string{*major, '.', *minor};
    return e;
}

}  // namespace dvq::protocol
