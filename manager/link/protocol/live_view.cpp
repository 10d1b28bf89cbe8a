/*
 * Decodes the two live-view replies by cutting the text between the parentheses into fixed-size
 * entries. A value entry is 8 characters (nozzle code, four integer digits, two decimals), and a
 * tag entry is 18 (nozzle code, 16-character tag). "(0)" is matched before any framing check and
 * gives an empty view. An inside that is empty or not a whole number of entries gives nothing. No
 * checksum is read.
 */
#include "dvq/protocol/live_view.h"

#include "dvq/protocol/frame.h"

namespace dvq::protocol {

namespace {

constexpr std::size_t kEntrada = 8;
constexpr std::size_t kEntradaTag = 18;
constexpr std::string_view kNada = "(0)";

// The entries between "(" and ")", or nothing when they do not come whole.
std::optional<std::string_view> entries(std::string_view reply, std::size_t size)
{
    if (!CheckResposta(reply) || reply.size() < 2)
        return std::nullopt;
    const std::string_view inside = reply.substr(1, reply.size() - 2);
    // "()" is refused here, so only "(0)" clears the screen; "(04001234)" leaves one 8-character
    // entry.
    if (inside.empty() || inside.size() % size != 0)
        return std::nullopt;
    return inside;
}

}  // namespace

bool EntradaVisualizacaoTag::SemIdentificador() const { return tag == std::string(16, '0'); }

std::optional<TVisualizacao> DecodificaVisualizacao(std::string_view reply)
{
    if (reply == kNada)
        return TVisualizacao{};
    const auto inside = entries(reply, kEntrada);
    if (!inside)
        return std::nullopt;
    TVisualizacao view;
    for (std::size_t at = 0; at < inside->size(); at += kEntrada) {
        const std::string_view entry = inside->substr(at, kEntrada);
        // Entry "04001234" gives nozzle "04" and value "0012,34"; leading zeros stay.
        view.entradas.push_back({std::string(entry.substr(0, 2)),
                                 std::string(entry.substr(2, 4)) + "," +
                                     std::string(entry.substr(6, 2))});
    }
    return view;
}

std::optional<TVisualizacaoTag> DecodificaVisualizacaoTag(std::string_view reply)
{
    if (reply == kNada)
        return TVisualizacaoTag{};
    const auto inside = entries(reply, kEntradaTag);
    if (!inside)
        return std::nullopt;
    TVisualizacaoTag view;
    for (std::size_t at = 0; at < inside->size(); at += kEntradaTag) {
        const std::string_view entry = inside->substr(at, kEntradaTag);
        // The tag is taken as sent, without checking its digits.
        view.entradas.push_back({std::string(entry.substr(0, 2)), std::string(entry.substr(2, 16))});
    }
    return view;
}

}  // namespace dvq::protocol
