#pragma once
// What a capture view has around it in the program: the options with their
// defaults, the application values the views publish to, the colours, the
// store options that follow the views' width, and one capture document.
// Shared by the view tests and the view benchmark.
#include "analyzer/app/options_store_options.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/views/data_view_shared.h"

namespace analyzer {

struct ViewSurroundings {
    SharedAppState app;
    COptions options{OptionsEnvironment{}};
    AppColours colours;
    COptionsStoreOptions storeOptions{options, app};
    DataViewShared shared{options, app, colours, storeOptions};
    trz::plugins::NoProgress progress;
    DocumentFlags flags;
    CTrzDoc doc{storeOptions, flags, progress};
};

}  // namespace analyzer
