#include "analyzer/ui/views/trz_rec_view.h"

#include "analyzer/document/trz_doc.h"

namespace analyzer {

CTrzRecView::CTrzRecView(QWidget* parent, CTrzDoc& document, DataViewShared& shared,
                         platform::mfc::TimerHost* timers)
    : CTrzView(parent, shared, timers), empty_(std::make_unique<CCommData>(false, shared.GetStoreOptions()))
{
    document.AddView(this);
}

CCommData& CTrzRecView::GetData()
{
    CTrzDoc* document = GetDocument();
    return document ? document->GetData() : *empty_;
}

}  // namespace analyzer
