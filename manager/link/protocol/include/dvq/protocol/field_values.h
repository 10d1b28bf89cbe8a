#pragma once
// The values that the managers' lists offer for the commands' fields.
#include <array>
#include <string_view>

namespace dvq::protocol {

// ComandoTotais: litres, money, unit price, pointer, density, litres with 10
// digits.
inline constexpr std::array kTiposTotais{'L', '$', 'U', 'P', 'D', 'l'};

// ComandoModo: block, release, fuel, pause, stop, identifier on and off,
// wireless on and off. The last four are also sent from the diagnostics and
// wireless pop-up menus.
inline constexpr std::array kModos{'B', 'L', 'A', 'P', 'S', 'H', 'I', 'W', 'w'};

// In the brand field of ComandoConfiguraBico, "I" names the identifier
// system rather than a pump brand: it selects ComandoConfiguraTgx.
inline constexpr std::string_view kMarcaSistemaIdentificador = "I";

// The decimal-point codes offered for ComandoConfiguraBico.
inline constexpr std::array<std::string_view, 4> kCodigosVirgula{"3A", "3E", "2A", "2E"};

}  // namespace dvq::protocol
