#pragma once
// The few application-wide values that the options, the stores and the views
// share. The application object owns one and fills it from the settings at
// start-up; the data views set the automatic row width.
#include <cstdint>

namespace analyzer {

struct SharedAppState {
    // Bytes per row that the data views fit in their window; rows break at it
    // while "Display width" is "Automatic".
    int automaticRowWidth = 16;
    // "Max document size": the most bytes a capture document holds.
    std::int32_t maxDocumentSize = 2000000;
    // "List all ports": offer COM1..COM255 without probing them.
    bool listAllPorts = false;
    // Whether the replacement serial driver could be opened at the start.
    bool trqmonOpen = false;
};

}  // namespace analyzer
