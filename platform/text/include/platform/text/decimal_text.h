#pragma once
// Number texts as the managers show and store them: decimal separator ",",
// no thousands separator, whatever the process locale says. Controller
// records, grids and log files all rely on these exact texts.
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// The shortest text of value with at most 15 significant digits:
// 1234.5 -> "1234,5", 2 -> "2", 0.1 -> "0,1". Values of 1E15 and above or
// below 0,0001 in magnitude take an exponent: "1E15", "1,5E-5".
// Not-a-number and the infinities give "NAN", "INF" and "-INF".
std::string FloatToStr(double value);

// value with exactly decimals digits after the ",", no thousands separator,
// rounded half away from zero on the value's shortest decimal text:
// FormatFixed(3.14159, 2) -> "3,14", FormatFixed(2, 3) -> "2,000",
// FormatFixed(2.675, 2) -> "2,68", FormatFixed(-0.001, 2) -> "0,00".
// A negative decimals counts as 0.
std::string FormatFixed(double value, int decimals);

// Reads what FloatToStr and FormatFixed write: an optional sign, digits with
// at most one "," between or after them, and an optional exponent "E" or "e"
// with its own optional sign and digits. "." is refused rather than taken as
// a decimal point, since in these texts it could only be a thousands
// separator, and so are blanks, an empty text, "NAN"/"INF" and values out of
// the double range. Nothing is returned for a refused text.
std::optional<double> StrToFloat(std::string_view text);

}  // namespace platform::text
