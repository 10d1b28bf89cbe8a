#pragma once
// CTrzSendView: the send-data view beside the send tree, showing and
// editing the bytes of the message selected in the tree. Without a message
// it shows a store of its own, empty, as a plain pane in the button-face
// colour, and offers no data to work on: no Cut, Copy, Paste or drop.
#include "analyzer/ui/views/trz_view.h"

namespace analyzer {

class CTrzSendView : public CTrzView {
public:
    explicit CTrzSendView(QWidget* parent, DataViewShared& shared, platform::mfc::TimerHost* timers = nullptr);

    // The store of the message selected in the send tree, or none when no
    // message is selected (a group, the root, nothing). The tree keeps the
    // store and shows none here before it lets a store go. The view starts
    // at the message's first byte.
    void ShowMessage(CCommData* store);
    CCommData* Message() const { return message_; }

    bool HasData() const override { return message_ != nullptr; }
    CCommData& GetData() override { return message_ ? *message_ : own_; }
    bool FreeEditing() const override { return true; }

protected:
    // The keys that edit and move in the view reach it before the shortcuts
    // of the window it is docked in (the send tree's Delete, for one).
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CCommData own_;
    CCommData* message_ = nullptr;
};

}  // namespace analyzer
