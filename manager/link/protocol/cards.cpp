/*
 * Decodes the controller's replies about cards: a card read, a memory slot, and the echo of a card
 * save. Each is checked by exact length, and by CheckResposta for the first two, before fields are
 * cut at fixed positions.
 */
#include "dvq/protocol/cards.h"

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"
#include "platform/text/strict_number.h"

namespace dvq::protocol {

namespace {

// A field that cannot be cut gives an empty string.
std::string field(std::string_view text, std::size_t position, std::size_t width)
{
    return std::string(Campo(text, position, width).value_or(std::string_view{}));
}

constexpr std::size_t kCodigo = 16;

}  // namespace

std::optional<TLeituraCartao> DecodificaLeituraCartao(std::string_view reply)
{
    // A card read also needs the letter 'A' at position 2.
    if (reply.size() != kTamanhoLeituraCartao || !CheckResposta(reply) || Letra(reply, 2) != 'A')
        return std::nullopt;
    // The 16-character code starts at position 3 and is followed by five two-character fields at
    // 19, 21, 23, 25 and 27.
    return TLeituraCartao{field(reply, 3, kCodigo), field(reply, 19, 2), field(reply, 21, 2),
                          field(reply, 23, 2),      field(reply, 25, 2), field(reply, 27, 2)};
}

// A code of sixteen 'F's marks the end of memory; a code of sixteen '0's marks a free slot.
bool TSlotCartao::FimDaMemoria() const { return codigo == std::string(kCodigo, 'F'); }
bool TSlotCartao::Livre() const { return codigo == std::string(kCodigo, '0'); }

std::optional<int> TSlotCartao::Tipo() const
{
    const auto value = platform::text::ParseHex(std::string_view(&tipo, 1));
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<TSlotCartao> DecodificaSlotCartao(std::string_view reply)
{
    if (reply.size() != kTamanhoSlotCartao || !CheckResposta(reply))
        return std::nullopt;
    TSlotCartao slot;
    // The slot layout is: position (6) at 4, stored count (6) at 10, code (16) at 16, four times
    // of 4 at 32, 36, 40 and 44, then flags at 48 and type at 49.
    slot.posicao = field(reply, 4, 6);
    slot.cartoesArmazenados = field(reply, 10, 6);
    slot.codigo = field(reply, 16, kCodigo);
    for (std::size_t i = 0; i < slot.horarios.size(); ++i)
        slot.horarios[i] = field(reply, 32 + 4 * i, 4);
    slot.flags = Letra(reply, 48);
    slot.tipo = Letra(reply, 49);
    return slot;
}

// A save is confirmed when the code at 16 in the reply equals the code at 7 in the command. Only
// the reply's length is checked, not CheckResposta.
bool checkRtaCardSave(std::string_view command, std::string_view reply)
{
    if (reply.size() != kTamanhoSlotCartao)
        return false;
    const auto sent = Campo(command, 7, kCodigo);
    return sent && Campo(reply, 16, kCodigo) == sent;
}

}  // namespace dvq::protocol
