#pragma once
// CTrzRecView: the capture view, one in each child frame, showing its
// capture document's store.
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

private:
    // The store of a view whose document has gone: an empty one.
    std::unique_ptr<CCommData> empty_;
};

}  // namespace analyzer
