#pragma once
// The program's version: a number, shown with a "." whatever the decimal
// separator of the regional settings is.
#include <string>

namespace dvq::ui {

inline constexpr double kVersao = 1.31;

// The version text: the number in the program's decimal-comma form with
// every "," made a ".", so 1.31 gives "1.31".
std::string TextoVersao(double versao = kVersao);

}  // namespace dvq::ui
