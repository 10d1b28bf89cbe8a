#pragma once
// What the text and RTF exports of a capture read from the display options
// and the program when they run: the layout of a row and, for the text
// form, the lines of its header.
#include <string>

namespace analyzer {

struct ExportSettings {
    // "Data format": 0 hexadecimal, 1 ASCII, 2 hexadecimal and ASCII.
    int dataFormat = 0;
    // "Data address format": 0 hexadecimal, anything else decimal.
    int addressFormat = 0;
    // The views' bytes per row; a row holding more (rows not broken by
    // width) widens its own line.
    int bytesPerRow = 16;
};

// The section lines a text export starts with.
struct TextExportHeader {
    // The program's file description and its version text ("Version 1.00
    // Build 0").
    std::string description;
    std::string version;
    // The value text of "Data format".
    std::string dataFormatText;
};

}  // namespace analyzer
