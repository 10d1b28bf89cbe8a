#pragma once
// The one place that decides which view shows a capture document in its
// child frame. The frame uses a view only as a document view (OnUpdate with
// a hint), through GoToStart and through its title listener.
#include "analyzer/ui/views/trz_rec_view.h"

#include <memory>

class QWidget;

namespace analyzer {

class CTrzDoc;
class DataViewShared;

using CaptureView = CTrzRecView;

// A view of document, already added to the document's views and shown from
// its first byte; shared: what every data view of the program shares.
std::unique_ptr<CaptureView> MakeCaptureView(CTrzDoc& document, DataViewShared& shared, QWidget* parent);

}  // namespace analyzer
