#pragma once
// The card list as the program keeps it: one row per card, stored in the
// controller (a memory position) or only in the list (a position beginning
// with "-"), and its text forms: the ";"-separated line the list is filled
// from, and the line of the card log file.
#include "dvq/protocol/cards.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dvq::protocol {

// "--:--": no time applies to the card.
inline constexpr std::string_view kSemHorario = "--:--";

struct LinhaCartao {
    std::string posicao;             // empty: the list ends here
    std::string codigo;
    std::string tipo;                // "7 - Funcionário Nível 1"
    bool liberaBomba = false;        // B
    bool apenasTurnos = false;       // T
    bool lavagem = false;            // L
    std::array<std::string, 4> horarios{std::string(kSemHorario), std::string(kSemHorario),
                                        std::string(kSemHorario), std::string(kSemHorario)};

    bool Pendente() const { return !posicao.empty() && posicao[0] == '-'; }
    bool operator==(const LinhaCartao&) const = default;
};

// The name of card type 1..15; empty for any other.
std::string_view NomeTipoCartao(int tipo);
// The type text of the list: the type digit, " - " and the name, or
// " - Desconhecido" for a type without one.
std::string TextoTipoCartao(char tipo);

// A ";"-separated line: position; code; flags and type digits (the type text
// may follow); four times. The times apply only when the flags hold the
// shifts or the wash machine; "0F" is the full-control card.
LinhaCartao CartaoDaLinha(std::string_view linha);

// The line of a slot read from the controller, for CartaoDaLinha; nothing for
// a free slot or the end of the memory.
std::optional<std::string> LinhaDoSlot(int posicao, const TSlotCartao& slot);
// The row a free slot shows: its position, sixteen "0" and sixteen "-".
LinhaCartao CartaoLivre(int posicao);

// The flags digit of a row (B 2, T 4, L 8).
char DigitoFlags(const LinhaCartao& cartao);
// A time of the list as the controller takes it: "hh:mm" gives "hhmm", an
// empty time or "----"/"--:--" gives "0000".
std::string HorarioParaComando(std::string_view horario);

// The card store for a row: nothing when its type is not a hex digit.
std::optional<std::string> ComandoGravaLinha(const LinhaCartao& cartao);

// The card log file's line of a row, and a row from such a line (pending,
// "-----"). A line whose code is not 16 hex digits or whose type is not a
// hex digit is refused.
std::string LinhaArquivoCartao(const LinhaCartao& cartao);
std::optional<LinhaCartao> CartaoDoArquivo(std::string_view linha);

// The card editor's rules by type: whether B and L (and T) may be changed,
// and whether B and L are checked when the type is chosen.
struct RegraTipoCartao {
    bool bLHabilitados = false;
    bool tHabilitado = false;
    bool bMarcado = false;
    bool lMarcado = false;
};
RegraTipoCartao RegraDoTipo(int tipo);
// The flags and type digits a card is stored with: "0F" for the full-control
// card; the shifts bit never for the client types 4 to 6.
std::string ParCartao(int tipo, bool liberaBomba, bool apenasTurnos, bool lavagem);

// Exactly 16 hexadecimal digits.
bool CodigoCartaoValido(std::string_view codigo);

}  // namespace dvq::protocol
