#pragma once
// One control per nozzle: channel 1..8, nozzle 1..4 as the
// ((channel - 1) x 4 + nozzle)-th of 32.
#include <array>

namespace dvq::ui {

template <typename T>
using PorBico = std::array<T, 32>;

}  // namespace dvq::ui
