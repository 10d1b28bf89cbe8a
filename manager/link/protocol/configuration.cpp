/*
 * Decodes two configuration replies into plain text fields, after checking that the reply is
 * parenthesised, long enough and, for the nozzle reply, carries the letter 'C'.
 */
#include "dvq/protocol/configuration.h"

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"

namespace dvq::protocol {

namespace {

// Through the nozzle count at 10..11, the checksum and ")".
constexpr std::size_t kTamanhoConfigBico = 14;
// "(" + 32 characters + ")".
constexpr std::size_t kTamanhoBloco = 34;

std::string field(std::string_view text, std::size_t position, std::size_t width)
{
    return std::string(*Campo(text, position, width));
}

}  // namespace

// Brand at 3..4, one letter at 5, then two-character fields at 6, 8 and 10; the length check keeps
// every read inside the reply.
std::optional<TConfigBico> DecodificaConfigBico(std::string_view reply)
{
    if (reply.size() < kTamanhoConfigBico || !CheckResposta(reply) || Letra(reply, 2) != 'C')
        return std::nullopt;
    return TConfigBico{field(reply, 3, 2), Letra(reply, 5), field(reply, 6, 2), field(reply, 8, 2),
                       field(reply, 10, 2)};
}

std::optional<TBlocoEnderecos> DecodificaBlocoEnderecos(std::string_view reply)
{
    if (reply.size() < kTamanhoBloco || !CheckResposta(reply))
        return std::nullopt;
    TBlocoEnderecos block;
    for (std::size_t i = 0; i < block.marcas.size(); ++i) {
        // Each entry takes eight characters from position 2, split into four two-character fields:
        // entry 1 covers 10..17.
        const std::size_t at = 2 + 8 * i;
        block.marcas[i] = {field(reply, at, 2), field(reply, at + 2, 2), field(reply, at + 4, 2),
                           field(reply, at + 6, 2)};
    }
    return block;
}

}  // namespace dvq::protocol
