#pragma once
// The event log: a ring of 8192 slots.
//
// Pointer (reply to "(&LP000082)"):   ( P 0123 ...
// Event (reply to ComandoLeEvento):
//
//     ( E ... 0001 5F3A2B10 P1P2P3P4P5 33 31 CS )
//     1 2 3   6    10       18         28 30 32 34
//         code time stamp   raw fields version (character codes)
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dvq::protocol {

inline constexpr int kEventosNoAnel = 8192;

// The slot that the next event goes to; nothing unless the reply has "P" at 2
// and four digits at 3..6 naming a slot of the ring.
std::optional<int> DecodificaPonteiroEventos(std::string_view reply);

struct TEvento {
    std::string codigoTexto;              // 4 digits as sent
    std::optional<int> codigo;            // nothing when they are not a number
    std::string horario;                  // 8 hex digits, seconds in the controller's calendar
    std::array<std::string, 5> parametros;   // P1..P5, raw
    std::string versao;                   // e.g. "3.1"; empty when not hex

    // "FFFFFFFF": a slot with no event.
    bool Vazio() const { return horario == "FFFFFFFF"; }
};

// Nothing unless the reply is "(" + "E" ... ")" long enough for the checksum
// after the version.
std::optional<TEvento> DecodificaEvento(std::string_view reply);

// The controller counts seconds in a calendar of years of 12 months of 31
// days: "dd/MM/yy hh:mm:ss", every field at least two digits, the day as
// counted (00 to 30) and month 0 shown as December of the year before. Empty
// when the text is not hexadecimal.
std::string FormataDataEvento(std::string_view hex);

// The row of the event grid for an event reply to command, with its name
// text: number, version, date, text, P1..P5 and the whole reply, each
// followed by ";". Nothing for a reply that fails the check, an empty slot or
// a reply that is not an event.
std::optional<std::string> LinhaEvento(std::string_view command, std::string_view reply, std::string_view texto);

}  // namespace dvq::protocol
