#pragma once
// Diagnostics of pumps ("(&F)", letter "F") and of sensors ("(?D)", letter
// "D"): 32 entries of state letter + brand letter + two-character code, in
// channel order, then the checksum:
//
//     ( F RW3A NW00 ... CS )
//
// Wireless levels ("&W", exactly 73 characters): positions 7..70 hold 32
// pairs of link quality and signal strength, one hex digit each, "#" for none.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvq::protocol {

struct EntradaDiagnostico {
    char estado = '\0';   // R working, F failed, r/f wireless on/off, N not configured, ! locked, ? undetermined
    char marca = '\0';
    std::string codigo;
};

struct TDiagnostico {
    char letra = '\0';            // 'F' pumps, 'D' sensors
    // Characters 3 to length - 3: what the screen compares with the last
    // reply drawn to skip an unchanged one.
    std::string texto;
    std::vector<EntradaDiagnostico> entradas;   // whole entries only, at most 32
};

inline constexpr char kDiagnosticoBombas = 'F';
inline constexpr char kDiagnosticoSensores = 'D';

// Nothing unless the reply is "(" + `letra` ... ")" with room for a checksum.
std::optional<TDiagnostico> DecodificaDiagnostico(std::string_view reply, char letra);

struct NivelWireless {
    std::optional<int> qualidade;   // 0..15, nothing for "#"
    std::optional<int> sinal;
};

struct TDiagnosticoWireless {
    std::array<NivelWireless, 32> niveis;
};

inline constexpr std::size_t kTamanhoWireless = 73;

// Nothing unless the reply is 73 characters with "W" at 2.
std::optional<TDiagnosticoWireless> DecodificaDiagnosticoWireless(std::string_view reply);

}  // namespace dvq::protocol
