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

}  // namespace dvq::protocol
