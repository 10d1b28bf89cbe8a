#pragma once
// The names of the controller's event codes 0..66, each exactly 20 characters
// of UTF-8 (padded with blanks), as the event list and the event log show them.
#include <array>
#include <string_view>

namespace dvq::protocol {

inline constexpr std::size_t kNomesEventos = 67;

const std::array<std::string_view, kNomesEventos>& NomesEventos();

}  // namespace dvq::protocol
