/*
 * Decodes fuelling replies and log records into TAbastecimento text fields. Both paths strip the
 * frame and hand the body to decodeBody, which reads fixed positions and places the decimal comma
 * from the price and volume codes at 17 and 18. DecodificaRegistroLog also checks size, checksum
 * and record address, so a reply meant for another request is rejected.
 */
#include "dvq/protocol/fuelling.h"

#include <cstdio>

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"
#include "platform/text/strict_number.h"

namespace dvq::protocol {

namespace {

// The body ends with the checksum and ")", which no field covers.
constexpr std::size_t kCauda = 3;
// The last body position that every fuelling reply holds: the minute.
constexpr std::size_t kCorpoMinimo = 30;

// A field past the end of the data yields an empty string rather than failing.
std::string field(std::string_view data, std::size_t position, std::size_t width)
{
    return std::string(Campo(data, position, width).value_or(std::string_view{}));
}

// Digits `first`..`first + integer + decimals - 1`, with "," before the
// decimals when there are any.
std::string decimalText(std::string_view data, std::size_t first, std::size_t integer,
                        std::size_t decimals)
{
    // First 1, integer 4 and decimals 2 over the digits "123456" give "1234,56".
    std::string text = field(data, first, integer);
    if (decimals > 0)
        text += "," + field(data, first + integer, decimals);
    return text;
}

struct Split {
    std::size_t integer;
    std::size_t decimals;
};

// The volume code sets where the comma falls; unknown codes give six whole digits. Code 'E' splits
// the volume 3+3 but the total 4+2.
Split volumeSplit(char code)
{
    switch (code) {
    case 'A': return {4, 2};
    case 'E':
    case 'F': return {3, 3};
    case '5': return {5, 1};
    default: return {6, 0};
    }
}

Split totalSplit(char code)
{
    switch (code) {
    case 'A':
    case 'E': return {4, 2};
    case 'F': return {3, 3};
    case '5': return {5, 1};
    default: return {6, 0};
    }
}

// The price code gives 1 to 3 decimal places; any other code means a whole four-digit price.
Split priceSplit(char code)
{
    switch (code) {
    case '3': return {1, 3};
    case '2': return {2, 2};
    case '1': return {3, 1};
    default: return {4, 0};
    }
}

std::optional<TAbastecimento> decodeBody(std::string_view body, char letra)
{
    // At least 33 characters: data through position 30 plus the three-character tail. Fields from
    // the month on may then be empty.
    if (body.size() < kCorpoMinimo + kCauda)
        return std::nullopt;
    const std::string_view data = body.substr(0, body.size() - kCauda);

    TAbastecimento a;
    a.letra = letra;
    a.codigoPreco = Letra(data, 17);
    a.codigoVolume = Letra(data, 18);
    const Split total = totalSplit(a.codigoVolume);
    const Split volume = volumeSplit(a.codigoVolume);
    const Split price = priceSplit(a.codigoPreco);
    a.total = decimalText(data, 1, total.integer, total.decimals);
    a.volume = decimalText(data, 7, volume.integer, volume.decimals);
    a.precoUnitario = decimalText(data, 13, price.integer, price.decimals);
    a.duracao = field(data, 19, 4);
    a.bico = field(data, 23, 2);
    a.dia = field(data, 25, 2);
    a.hora = field(data, 27, 2);
    a.minuto = field(data, 29, 2);
    a.mes = field(data, 31, 2);
    a.endereco = field(data, 33, 4);
    // The totalizer is filled only when all ten of its characters are present.
    if (Campo(data, 37, 10))
        a.totalizador = decimalText(data, 37, 8, 2);
    a.tag1 = field(data, 49, 16);
    a.tag2 = field(data, 65, 16);
    return a;
}

}  // namespace

std::optional<unsigned> TAbastecimento::Duracao() const
{
    // Exactly four hex characters; anything else gives no duration.
    if (duracao.size() != 4)
        return std::nullopt;
    const auto value = platform::text::ParseHex(duracao);
    if (!value)
        return std::nullopt;
    return static_cast<unsigned>(*value);
}

std::optional<TAbastecimento> DecodificaAbastecimento(std::string_view reply)
{
    if (!CheckResposta(reply))
        return std::nullopt;
    std::string_view body = reply.substr(1);
    char letra = '\0';
    // An 'A' or '@' after "(" is taken as the letter and removed; without one the body starts
    // right after "(" and letra stays '\0'.
    if (!body.empty() && (body.front() == 'A' || body.front() == '@')) {
        letra = body.front();
        body.remove_prefix(1);
    }
    return decodeBody(body, letra);
}

std::optional<TRegistroLog> DecodificaRegistroLog(std::string_view reply, unsigned numeroPedido)
{
    if (reply.size() != kTamanhoRegistro && reply.size() != kTamanhoRegistroEstendido)
        return std::nullopt;
    if (!CheckResposta(reply) || !ValidaChecksum(reply))
        return std::nullopt;
    const std::string_view address = *Campo(reply, 34, 4);
    // Request 12 is compared as "0012".
    char requested[16];
    std::snprintf(requested, sizeof requested, "%04u", numeroPedido);
    // A never-written slot answers with fifty zeros inside the parentheses.
    const bool vazio = reply == "(" + std::string(50, '0') + ")";
    // A slot never written answers "0000" whatever its number; any other
    // record carries its own number, so that a late reply to an earlier
    // request is never taken for the record asked.
    if (address != "FFFF" && address != requested && !(address == "0000" && vazio))
        return std::nullopt;

    auto body = decodeBody(reply.substr(1), '\0');
    if (!body)
        return std::nullopt;
    TRegistroLog record;
    record.registro = std::move(*body);
    record.vazio = vazio;
    // Marked erased when reply positions 2..7 read "FFFFFF".
    record.apagado = Campo(reply, 2, 6) == std::string_view("FFFFFF");
    return record;
}

}  // namespace dvq::protocol
