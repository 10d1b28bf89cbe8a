#pragma once
// Nozzle code: two upper-case hex digits, 4 + 4 x (channel - 1) + (nozzle - 1),
// so "04" is channel 1 nozzle 1 and "23" is channel 8 nozzle 4.
#include <optional>
#include <string>
#include <string_view>

namespace dvq::protocol {

inline constexpr int kCanais = 8;
inline constexpr int kBicosPorCanal = 4;
inline constexpr int kBicos = kCanais * kBicosPorCanal;

struct PosicaoBico {
    int canal = 0;  // 1..8
    int bico = 0;   // 1..4
    friend bool operator==(const PosicaoBico&, const PosicaoBico&) = default;
};

// The code of channel 1..8, nozzle 1..4; nothing outside those ranges.
std::optional<std::string> CodigoBico(int canal, int bico);

// The channel and nozzle of a code from "04" to "23"; nothing for any other text.
std::optional<PosicaoBico> PosicaoDoCodigo(std::string_view codigo);

// The user lists show "04 - C:1 E:1" to "23 - C:8 E:4".
std::string TextoListaBico(int canal, int bico);

// The nozzle argument of the terminal's commands: the first two characters of
// what was typed or picked, with one "0" in front of a one-character text.
std::string BicoDigitado(std::string_view texto);

}  // namespace dvq::protocol
