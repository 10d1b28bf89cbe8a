/*
 * Sorts pump command replies into accepted, error and totals forms after CheckResposta, and
 * decodes the serial-number reply. Any other length or letter gives no result.
 */
#include "dvq/protocol/command_reply.h"

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"
#include "platform/text/strict_number.h"

namespace dvq::protocol {

namespace {

constexpr std::size_t kCurta = 5;
constexpr std::size_t kTotais = 16;
constexpr std::size_t kTotaisLongos = 18;

}  // namespace

// Any letter not listed maps to Desconhecido.
ErroComando ErroDaLetra(char letra)
{
    switch (letra) {
    case 't': return ErroComando::Timeout;
    case 'm': return ErroComando::Modo;
    case 'b': return ErroComando::CodigoBico;
    case 'r': return ErroComando::RespostaBomba;
    default: return ErroComando::Desconhecido;
    }
}

std::optional<TRespostaComando> DecodificaRespostaComando(std::string_view reply)
{
    if (!CheckResposta(reply))
        return std::nullopt;
    TRespostaComando r;
    r.letra = Letra(reply, 2);
    // In a five-character reply, "?" at position 3 means an error whose letter is at 4. Otherwise
    // the reply is an acceptance with the nozzle at 3–4.
    if (reply.size() == kCurta) {
        if (Letra(reply, 3) == '?') {
            r.forma = TRespostaComando::Forma::Erro;
            r.letraErro = Letra(reply, 4);
        } else {
            r.forma = TRespostaComando::Forma::Aceite;
            r.bico = std::string(*Campo(reply, 3, 2));
        }
        return r;
    }
    // A totals reply has 'T' at 2, its type at 3 and the nozzle at 4–5. The value runs from 6 to
    // two characters before the end: 8 characters in a 16-character reply and 10 in an
    // 18-character one.
    if ((reply.size() == kTotais || reply.size() == kTotaisLongos) && r.letra == 'T') {
        r.forma = TRespostaComando::Forma::Totais;
        r.tipo = Letra(reply, 3);
        r.bico = std::string(*Campo(reply, 4, 2));
        r.valor = std::string(*Campo(reply, 6, reply.size() - 8));
        return r;
    }
    return std::nullopt;
}

std::optional<TNumeroSerie> DecodificaNumeroSerie(std::string_view reply)
{
    // The serial reply needs "(T" at 1 and "99" at 4. The model letter sits between them at 3.
    if (reply.size() != kTamanhoNumeroSerie || Campo(reply, 1, 2) != std::string_view("(T") ||
        Campo(reply, 4, 2) != std::string_view("99"))
        return std::nullopt;
    TNumeroSerie n;
    n.modelo = Letra(reply, 3);
    n.texto = std::string(*Campo(reply, 6, 8));
    const auto number = platform::text::ParseDigits(n.texto);
    // A serial that is not all digits keeps its text but gets numero 0.
    n.numero = number ? static_cast<std::uint32_t>(*number) : 0;
    return n;
}

}  // namespace dvq::protocol
