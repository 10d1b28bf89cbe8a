/*
 * Builds the capture view for a document and gives it a HINT_ALL update at once, so it shows the
 * whole document before any later update arrives.
 */
#include "analyzer/ui/frame/capture_view_factory.h"

#include "analyzer/document/trz_doc.h"

namespace analyzer {

std::unique_ptr<CaptureView> MakeCaptureView(CTrzDoc& document, DataViewShared& shared, QWidget* parent)
{
    auto view = std::make_unique<CTrzRecView>(parent, document, shared);
    view->OnUpdate(nullptr, CTrzDoc::HINT_ALL);
    return view;
}

}  // namespace analyzer
