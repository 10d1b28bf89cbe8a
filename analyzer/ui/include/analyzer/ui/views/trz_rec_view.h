#pragma once
// CTrzRecView: the capture view, one in each child frame, showing its
// capture document's store. In terminal mode the characters typed into it
// go to the line; drops land on it through its own drop target.
#include "analyzer/ui/views/de_drop_target.h"
#include "analyzer/ui/views/trz_view.h"

namespace analyzer {

class CTrzRecView : public CTrzView {
public:
    // Registers itself as a view of the document; timers: where the smooth
    // scroll steps wait, none for the real clock.
    CTrzRecView(QWidget* parent, CTrzDoc& document, DataViewShared& shared,
                platform::mfc::TimerHost* timers = nullptr);

    bool HasData() const override { return true; }
    CCommData& GetData() override;

    // Terminal mode: the character goes to the line, and into the view's
    // store unless the line or the inline filter shows it; the caret goes
    // to the end. False when terminal mode is off.
    bool TypeToLine(std::uint8_t byte);

    CDEDropTarget& DropTarget() { return dropTarget_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool TerminalMode() const;
    bool IsTerminalMode() const override { return TerminalMode(); }

    // The store of a view whose document has gone: an empty one.
    std::unique_ptr<CCommData> empty_;
    CDEDropTarget dropTarget_;
};

}  // namespace analyzer
