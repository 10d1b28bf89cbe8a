/*
 * Tests documents and templates through scripted dialogs, which record the messages and file
 * requests shown and return prepared answers. The tests cover notifying views, a view detaching
 * when destroyed, the save question on closing, the name proposed by Save As, and keeping the path
 * after a cancelled, failed or copy save. They also cover how a template splits its string and
 * reports new paths to the recent-file listener.
 */
#include "platform/mfc/doc_template.h"
#include "platform/mfc/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace platform::mfc {
namespace {

class RecordingView : public CView {
public:
    void OnUpdate(CView*, int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

// Records each path it is asked to save to. It clears the modified flag only when succeed is true,
// so a test can make the write fail.
class SavingDocument : public CDocument {
public:
    bool OnSaveDocument(const std::string& path) override
    {
        saved.push_back(path);
        if (!succeed)
            return false;
        SetModifiedFlag(false);
        return true;
    }
    std::vector<std::string> saved;
    bool succeed = true;
};

// These are newline-separated template fields. The tests show filterName giving "Hex file (*.hex)"
// and regFileTypeName giving "TRZ Document", and a new document is titled "Untitled1".
const char* kStrings = "\nUntitled\nTRZ\nHex file (*.hex)\n.hex\nTRZ.Document\nTRZ Document";

TEST(Document, UpdatesEveryViewButTheSender)
{
    CDocument doc;
    RecordingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    // The sender view a is skipped, so only b gets hint 4.
    doc.UpdateAllViews(&a, 4);
    EXPECT_TRUE(a.hints.empty());
    EXPECT_EQ(b.hints, std::vector<int>{4});
}

TEST(Document, AViewThatGoesAwayLeavesItsDocument)
{
    CDocument doc;
    {
        RecordingView view;
        doc.AddView(&view);
        EXPECT_EQ(view.GetDocument(), &doc);
    }
    EXPECT_TRUE(doc.GetViews().empty());
}

TEST(Document, TheQuestionOnClosing)
{
    struct Case {
        int answer;
        bool closes;
        std::size_t saves;
    } cases[] = {{IDYES, true, 1}, {IDNO, true, 0}, {IDCANCEL, false, 0}};
    for (const Case& c : cases) {
        // The dialogs are made fresh for each case, so each case sees exactly one message.
        ScriptedDialogs dialogs;
        SavingDocument doc;
        doc.SetPathName("/tmp/capture.hex");
        doc.SetModifiedFlag();
        dialogs.answerNextMessage(c.answer);
        EXPECT_EQ(doc.SaveModified(), c.closes) << c.answer;
        EXPECT_EQ(doc.saved.size(), c.saves) << c.answer;
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Save changes to capture.hex?"});
    }
}

TEST(Document, AnUnmodifiedDocumentClosesWithoutAQuestion)
{
    ScriptedDialogs dialogs;
    SavingDocument doc;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST(Document, SaveAsProposesTheTitleWithoutDotsOrSlashesAndTheExtension)
{
    ScriptedDialogs dialogs;
    CDocTemplate docTemplate(kStrings, [] { return std::make_unique<SavingDocument>(); });
    auto* doc = static_cast<SavingDocument*>(docTemplate.OpenNewDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Untitled1");
    doc->SetTitle("run.1/a");
    dialogs.answerNextFile("/tmp/chosen.hex");

    // An empty path with the second argument true makes DoSave ask for a file. The proposal
    // replaces each '.' and '/' in the title with '_' and adds the extension, so "run.1/a" gives
    // "run_1_a.hex". Afterwards the title follows the chosen path.
    EXPECT_TRUE(doc->DoSave("", true));
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].initialName, "run_1_a.hex");
    EXPECT_EQ(dialogs.fileRequests()[0].defaultExtension, "hex");
    EXPECT_EQ(doc->saved, std::vector<std::string>{"/tmp/chosen.hex"});
    EXPECT_EQ(doc->GetPathName(), "/tmp/chosen.hex");
    EXPECT_EQ(doc->GetTitle(), "chosen.hex");
}

TEST(Document, ACancelledOrFailedSaveKeepsThePath)
{
    ScriptedDialogs dialogs;
    SavingDocument doc;
    // No file answer is scripted, so the prompt counts as cancelled and OnSaveDocument is never
    // called.
    EXPECT_FALSE(doc.DoSave("", true)) << "cancelled prompt";
    EXPECT_TRUE(doc.saved.empty());

    doc.succeed = false;
    doc.SetPathName("/tmp/old.hex");
    // OnSaveDocument returns false, so the path stays at the old file instead of moving to the new
    // one.
    EXPECT_FALSE(doc.DoSave("/tmp/new.hex", true));
    EXPECT_EQ(doc.GetPathName(), "/tmp/old.hex");
}

TEST(Document, SaveACopyKeepsThePath)
{
    SavingDocument doc;
    doc.SetPathName("/tmp/old.hex");
    // With false as the second argument the document keeps its old path even though the save
    // succeeds.
    EXPECT_TRUE(doc.DoSave("/tmp/copy.hex", false));
    EXPECT_EQ(doc.GetPathName(), "/tmp/old.hex");
}

TEST(DocTemplate, SplitsItsStringsAndNamesTheRecentFiles)
{
    std::vector<std::string> recent;
    CDocTemplate docTemplate(kStrings, [] { return std::make_unique<SavingDocument>(); });
    docTemplate.SetRecentFileListener([&](const std::string& p) { recent.push_back(p); });
    std::string s;
    EXPECT_TRUE(docTemplate.GetDocString(s, CDocTemplate::filterName));
    EXPECT_EQ(s, "Hex file (*.hex)");
    EXPECT_TRUE(docTemplate.GetDocString(s, CDocTemplate::regFileTypeName));
    EXPECT_EQ(s, "TRZ Document");

    CDocument* doc = docTemplate.OpenNewDocument();
    // Giving a template's document a path passes that path to the recent-file listener.
    doc->SetPathName("/tmp/a.hex");
    EXPECT_EQ(recent, std::vector<std::string>{"/tmp/a.hex"});
    // Closing removes the document from the template's list.
    docTemplate.CloseDocument(doc);
    EXPECT_TRUE(docTemplate.GetDocuments().empty());
}

}  // namespace
}  // namespace platform::mfc
