// The main frame's Export command: the name it proposes, the form chosen
// by the extension, and nothing without an active document.
#include "analyzer/common/resource_ids.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "platform/mfc/scripted_dialogs.h"
#include "frame_fixture.h"
#include "platform/mfc/timers.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace analyzer {
namespace {

using testing_support::readFile;

// Member order matters here: the base fixture's app_, documents_ and views_ exist before this
// class's members, and timers_ is declared before frame_, so frame_ is built from fully
// constructed objects. Documents are shown in frame_ on setup and released from it before frame_
// is destroyed.
class FrameExport : public frame_testing::FrameFixture {
protected:
    FrameExport() : FrameFixture(4) { ShowDocumentsIn(frame_); }
    ~FrameExport() override { ReleaseDocumentsFrom(frame_); }

    CTrzDoc* NewDocument(const std::string& path)
    {
        // Every document gets the five bytes "ABCDE" marked as sent, so each export has known
        // content to check.
        CTrzDoc* doc = FrameFixture::NewDocument();
        doc->AddData(reinterpret_cast<const std::uint8_t*>("ABCDE"), ATTR_SENT, 0, 0, 5);
        // An empty path leaves the document unnamed, which is the case where Export proposes an
        // empty name.
        if (!path.empty())
            doc->SetPathName(path);
        return doc;
    }

    testing_support::TempDir dir_;
    platform::mfc::ManualTimers timers_;
    CMainFrame frame_{app_, documents_, nullptr, views_, MainFrameSetup{false, false, {}, &timers_}};
};

// Only a lowercase ".hex" ending is replaced: "/data/run.hex" becomes "/data/run.rtf", while
// ".HEX" and ".bin" are proposed unchanged. Each pass adds a new document and checks the most
// recent file request.
TEST_F(FrameExport, ProposesTheCaptureNameWithRtfInPlaceOfHex)
{
    const struct {
        std::string path;
        std::string proposed;
    } cases[] = {
        {"/data/run.hex", "/data/run.rtf"},
        {"/data/run.HEX", "/data/run.HEX"},
        {"/data/run.bin", "/data/run.bin"},
        {"", ""},
    };
    for (const auto& c : cases) {
        NewDocument(c.path);
        frame_.OnExport();
        ASSERT_FALSE(dialogs_.fileRequests().empty()) << c.path;
        const platform::mfc::FileDialogRequest request = dialogs_.fileRequests().back();
        EXPECT_EQ(request.initialName, c.proposed) << c.path;
        EXPECT_EQ(request.defaultExtension, "rtf");
        EXPECT_EQ(request.filter, "Rich text file (*.rtf)|*.rtf|Text file (*.txt)|*.txt||");
    }
}

// Only a final lowercase ".txt" gives plain text. Every other choice is written as RTF, and when
// the name does not end in ".rtf", ".rtf" is appended: "c.TXT" becomes "c.TXT.rtf" and "e.txt.bak"
// becomes "e.txt.bak.rtf".
TEST_F(FrameExport, TheExtensionChoosesTheForm)
{
    const struct {
        std::string chosen;
        std::string written;
        bool rtf;
    } cases[] = {
        {"a.rtf", "a.rtf", true},
        {"b.txt", "b.txt", false},
        {"c.TXT", "c.TXT.rtf", true},
        {"d", "d.rtf", true},
        {"e.txt.bak", "e.txt.bak.rtf", true},
    };
    CTrzDoc* doc = NewDocument("");
    for (const auto& c : cases) {
        // The document is marked modified before every pass, so each export is shown to clear the
        // flag again.
        doc->SetModifiedFlag();
        dialogs_.answerNextFile(dir_.file(c.chosen));
        frame_.OnExport();
        const std::string written = readFile(dir_.file(c.written));
        EXPECT_EQ(written.starts_with("{\\rtf1"), c.rtf) << c.chosen;
        // When a file was read, it must contain the hex of "ABCD" in either form. When nothing was
        // written, readFile gives an empty string and the search must fail.
        EXPECT_EQ(written.find("41 42 43 44") != std::string::npos, !written.empty()) << c.chosen;
        EXPECT_FALSE(doc->IsModified()) << c.chosen;
    }
}

// Without an active document, Export opens no dialog, and a direct export returns false and
// creates no file.
TEST_F(FrameExport, NothingWithoutAnActiveDocumentOrAName)
{
    frame_.OnExport();
    EXPECT_TRUE(dialogs_.fileRequests().empty());
    EXPECT_FALSE(frame_.ExportActiveDocument(dir_.file("x.rtf")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("x.rtf")));

    NewDocument("");
    EXPECT_FALSE(frame_.ExportActiveDocument(""));
    frame_.OnExport();  // cancelled
    // The folder stays empty, so neither the empty name nor the cancelled dialog wrote anything.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

// The Export item is disabled until a document exists, and the frame handles ID_EXPORT as a
// command.
TEST_F(FrameExport, TheCommandIsEnabledWithAnActiveDocument)
{
    platform::mfc::CCmdUI before(ID_EXPORT);
    frame_.OnUpdateCmdUI(before);
    EXPECT_EQ(before.enabled(), false);
    NewDocument("");
    platform::mfc::CCmdUI after(ID_EXPORT);
    frame_.OnUpdateCmdUI(after);
    EXPECT_EQ(after.enabled(), true);
    EXPECT_TRUE(frame_.OnCmdMsg(ID_EXPORT));
}

}  // namespace
}  // namespace analyzer
