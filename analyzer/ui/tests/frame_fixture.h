#pragma once
// What the main frame's tests stand a frame on: a settings folder of their
// own, scripted dialogs, the application, the options and views' shared state,
// and the capture documents' template. Each test makes its frame itself.
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

namespace analyzer::frame_testing {

// Rows of a fixed width with no breaks; a test may change the width.
class PlainRows : public StoreOptions {
public:
    explicit PlainRows(int rowWidth) : width(rowWidth) {}
    RowRules GetRowRules() const override { return {width, BREAK_NO, 13}; }
    std::int32_t GetMaxDocumentSize() const override { return 2000000; }
    int width;
};

class FrameFixture : public ::testing::Test {
protected:
    explicit FrameFixture(int rowWidth = 16) : rows_(rowWidth) { app_.SetRegistryKey("TRZ"); }

    CTrzDoc* NewDocument() { return static_cast<CTrzDoc*>(documents_.OpenNewDocument()); }

    // Documents opened from now on get their views in the frame, and take
    // them out of it when they close.
    void ShowDocumentsIn(CMainFrame& frame)
    {
        documents_.SetFrameFactory([&frame](platform::mfc::CDocument& d) { return frame.CreateDocumentView(d); });
        documents_.SetCloseListener([&frame](platform::mfc::CDocument& d) { frame.RemoveDocumentView(d); });
    }
    // Lets go of the frame: no more views in it, and those of the documents
    // still open are taken out.
    void ReleaseDocumentsFrom(CMainFrame& frame)
    {
        documents_.SetFrameFactory({});
        documents_.SetCloseListener({});
        for (platform::mfc::CDocument* d : documents_.GetDocuments())
            frame.RemoveDocumentView(*d);
    }

    testing_support::TempDir config_;
    testing_support::ScopedEnv configDir_{"TRZ_CONFIG_DIR", config_.path()};
    platform::mfc::ScriptedDialogs dialogs_;
    platform::mfc::CWinApp app_{"TRZ"};
    PlainRows rows_;
    COptions options_{OptionsEnvironment{}};
    SharedAppState appState_;
    AppColours colours_;
    DataViewShared views_{options_, appState_, colours_, rows_};
    DocumentFlags flags_;
    trz::plugins::NoProgress progress_;
    platform::mfc::CDocTemplate documents_{"\nUntitled\nTRZ\nHex file (*.hex)\n.hex\nTRZ.Document\nTRZ Document",
                                           [this] { return std::make_unique<CTrzDoc>(rows_, flags_, progress_); }};
};

}  // namespace analyzer::frame_testing
