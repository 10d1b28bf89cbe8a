#pragma once
// CTrzSendView: the send-data view beside the send tree. Until a message of
// the tree is selected it shows a store of its own, empty, as a plain pane
// in the button-face colour, and offers no data to work on.
#include "analyzer/ui/views/trz_view.h"

namespace analyzer {

class CTrzSendView : public CTrzView {
public:
    explicit CTrzSendView(QWidget* parent, DataViewShared& shared, platform::mfc::TimerHost* timers = nullptr);

    bool HasData() const override { return false; }
    bool FreeEditing() const override { return true; }
    CCommData& GetData() override { return own_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CCommData own_;
};

}  // namespace analyzer
