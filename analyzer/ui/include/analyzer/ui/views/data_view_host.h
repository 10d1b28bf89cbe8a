#pragma once
// What the data views ask of the program around them: the command chain
// their context menu runs its commands through, the checksum submenu of the
// main frame, the document settings that decide what the capture view may
// edit, and the line that terminal typing sends to. The program makes one
// and sets it in the views' DataViewShared; without one a view offers no
// context menu and does no terminal typing.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/document/trz_doc.h"
#include "platform/mfc/command.h"

#include <cstdint>

class QMenu;

namespace analyzer {

class DataViewHost {
public:
    virtual ~DataViewHost() = default;

    // A command of the context menu, through the command chain (the view
    // with the focus first).
    virtual void RouteCommand(unsigned id) = 0;
    // Its enabled and checked state, as the command chain decides.
    virtual platform::mfc::CCmdUI UpdateCommand(unsigned id) = 0;
    // Fills an empty submenu with the twelve checksum types.
    virtual void BuildChecksumMenu(QMenu& menu) = 0;
    // Whether the capture view offers "Set as rel. time 0": the replacement
    // serial driver is open, "Type" is 3 or 4 and "Timestamps" is 1.
    virtual bool OffersRelativeTimeZero() const = 0;
    // "Delete allowed in document" and "Edit allowed in document".
    virtual DocumentFlags Flags() const = 0;

    // Whether typed characters go to the line (command "Terminal &mode").
    virtual bool TerminalMode() const = 0;
    // Sends one typed character and says who shows it.
    virtual CaptureEngine::TypedEcho SendTypedByte(std::uint8_t byte) = 0;
};

}  // namespace analyzer
