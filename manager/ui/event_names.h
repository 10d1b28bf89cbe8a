#pragma once
// The names of the controller's event codes 0..66 that the main window keeps
// in TabelaEventos, each exactly 20 characters (padded with blanks).
#include <array>
#include <string_view>

namespace dvq::ui {

inline constexpr std::size_t kNomesEventos = 67;

const std::array<std::string_view, kNomesEventos>& NomesEventos();

}  // namespace dvq::ui
