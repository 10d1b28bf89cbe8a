#pragma once
// What the command builders need to know of the controller: its type digit and
// its firmware, as reported in its identification.
#include <compare>

namespace dvq::protocol {

// A version "d.h" as the controller reports it: a decimal digit, a point and a
// hexadecimal digit worth tenths, so "3.A" is 4.0. Kept in tenths so that
// "2.0 or later" and "above 3.1" compare exactly.
struct Versao {
    int decimos = 0;

    static constexpr Versao De(int inteiro, int decimo) { return Versao{inteiro * 10 + decimo}; }
    constexpr double Valor() const { return decimos / 10.0; }
    friend constexpr auto operator<=>(const Versao&, const Versao&) = default;
};

// Type 6 is the controller with identifier tags, cards and wireless pumps;
// type 0 is the controller simulator.
inline constexpr int kTipoIdentificador = 6;

struct Controlador {
    int tipo = 0;
    Versao firmware{};
};

// The older manager sends the same bodies, with a few differences of its own.
enum class Gerente { Novo, Antigo };

}  // namespace dvq::protocol
