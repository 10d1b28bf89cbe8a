#pragma once
// The one place that decides which view shows a capture document in its
// child frame. The frame uses a view only as a document view (OnUpdate with
// a hint) and through GoToStart.
#include "analyzer/ui/views/hex_rows_view.h"

#include <memory>

class QWidget;

namespace analyzer {

class CTrzDoc;

using CaptureView = HexRowsView;

// A view of document, already added to the document's views.
std::unique_ptr<CaptureView> MakeCaptureView(CTrzDoc& document, QWidget* parent);

}  // namespace analyzer
