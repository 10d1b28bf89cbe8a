#pragma once
// How the data views and the exports show a byte: the values of the option
// "Data format".

namespace analyzer {

enum DataFormat : int { FORMAT_HEX = 0, FORMAT_ASCII = 1, FORMAT_HEX_ASCII = 2 };

}  // namespace analyzer
