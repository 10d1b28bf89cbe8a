// The main frame's workspace commands, offscreen, on real files: what each
// writes, asks and keeps, and the selected message it hands to the engine.
#include "analyzer/common/resource_ids.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "analyzer/ui/workspace/tree_view_ex.h"
#include "analyzer/workspace/workspace_file.h"
#include "platform/mfc/scripted_dialogs.h"
#include "frame_fixture.h"
#include "platform/mfc/timers.h"
#include "testing/scoped_env.h"

#include <QApplication>

#include <filesystem>
#include <gtest/gtest.h>

namespace analyzer {
namespace {

namespace mfc = platform::mfc;
using testing_support::readFile;
using testing_support::writeFile;

// The fixture creates the frame with manual timers and makes here_ the working directory, so a
// relative name like "untitled.trz" would land in here_. The destructor restores the folder saved
// in previousFolder_.
class Workspace : public frame_testing::FrameFixture {
protected:
    Workspace()
    {
        MainFrameSetup setup;
        setup.timers = &timers_;
        frame_ = std::make_unique<CMainFrame>(app_, documents_, nullptr, views_, std::move(setup));
        // Create must succeed, or WorkspaceBar and its send tree are not there for Tree().
        EXPECT_TRUE(frame_->Create());
        std::filesystem::current_path(here_.path());
    }
    ~Workspace() override { std::filesystem::current_path(previousFolder_); }

    CTreeViewEx& Tree() { return *frame_->WorkspaceBar()->SendTree(); }
    SendTreeItem* AddMessage(const std::string& name, const std::string& bytes)
    {
        // With a null parent, the message is added at the top of the frame's own tree.
        SendTreeItem* item = Tree().Model().AddItem(SendTreeKind::Message, name, nullptr);
        item->object->Append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return item;
    }
    // A workspace file holding one message of that name.
    std::string WorkspaceWith(const std::string& file, const std::string& name)
    {
        SendTreeItem root;
        root.kind = SendTreeKind::Root;
        AppendItem(root, SendTreeKind::Message, name, rows_).object->Append(
            reinterpret_cast<const std::uint8_t*>("AB"), 2);
        const std::string path = dir_.file(file);
        trz::plugins::NoProgress progress;
        EXPECT_EQ(analyzer::WriteWorkspaceFile(path, root, progress).result, WorkspaceSave::Result::Saved);
        return path;
    }
    std::string FirstName() { return Tree().Model().Root().children.at(0)->name; }
    // "<absent>" marks a setting never stored, so an unset value cannot match a real path.
    std::string Setting() { return app_.GetProfileString("Settings", "Workspace file", "<absent>"); }

    testing_support::TempDir dir_;
    testing_support::TempDir here_;
    // This member is initialised before the constructor body changes the working directory, so it
    // holds the folder in use before the test.
    const std::filesystem::path previousFolder_ = std::filesystem::current_path();
    mfc::ManualTimers timers_;
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(Workspace, ANewTreeIsSavedUnderTheNameTheUserGivesAndNeverUntitledHere)
{
    frame_->StartWorkspace("untitled.trz", true);
    AddMessage("m", "x");
    EXPECT_TRUE(frame_->OnCmdMsg(ID_WORKSPACE_SAVE));
    // Saving a tree that was never saved asks for a name and proposes "untitled.trz". Nothing
    // appears under that name in the working folder.
    ASSERT_EQ(dialogs_.fileRequests().size(), 1u) << "a tree never saved asks for its name";
    EXPECT_EQ(dialogs_.fileRequests()[0].initialName, "untitled.trz");
    EXPECT_EQ(dialogs_.fileRequests()[0].filter, "TRZ Files (*.trz)|*.trz||");
    EXPECT_FALSE(std::filesystem::exists(here_.file("untitled.trz")));

    const std::string chosen = dir_.file("chosen.trz");
    dialogs_.answerNextFile(chosen);
    EXPECT_TRUE(frame_->OnCmdMsg(ID_WORKSPACE_SAVE_AS));
    EXPECT_EQ(frame_->WorkspacePath(), chosen);
    EXPECT_FALSE(frame_->IsWorkspaceUntitled());
    EXPECT_EQ(Setting(), chosen);

    // What is added after a Save As is written at closing.
    AddMessage("later", "y");
    // The tree now holds "m" and "later", and the closing save writes both to the chosen file.
    frame_->SaveWorkspaceOnClose();
    WorkspaceLoad load = ReadWorkspace(chosen, rows_, progress_);
    ASSERT_TRUE(load.ok());
    EXPECT_EQ(load.root->children.size(), 2u);
}

TEST_F(Workspace, CancellingTheNameOfANewTreeOnNewMessagesKeepsIt)
{
    frame_->StartWorkspace("untitled.trz", true);
    AddMessage("keep me", "x");
    // A cancelled name prompt on New leaves the current tree in place. Answering with a file saves
    // the old tree there, then starts an empty untitled tree.
    dialogs_.answerNextFile(std::nullopt);
    EXPECT_TRUE(frame_->OnCmdMsg(ID_WORKSPACE_NEW));
    EXPECT_EQ(FirstName(), "keep me");

    dialogs_.answerNextFile(dir_.file("kept.trz"));
    frame_->OnCmdMsg(ID_WORKSPACE_NEW);
    EXPECT_TRUE(Tree().Model().Root().children.empty());
    EXPECT_EQ(Tree().Model().Root().name, "untitled.trz");
    EXPECT_TRUE(frame_->IsWorkspaceUntitled());
    EXPECT_TRUE(ReadWorkspace(dir_.file("kept.trz"), rows_, progress_).ok());
}

TEST_F(Workspace, OpenWritesTheCurrentWorkspaceFirstAndTakesOnlyAFileReadWhole)
{
    const std::string first = WorkspaceWith("first.trz", "one");
    frame_->StartWorkspace(first, false);
    ASSERT_TRUE(frame_->IsWorkspaceLoaded());
    EXPECT_EQ(FirstName(), "one");
    AddMessage("added", "z");

    // Cancelled: the current workspace was written all the same.
    dialogs_.answerNextFile(std::nullopt);
    frame_->OnCmdMsg(ID_WORKSPACE_OPEN);
    EXPECT_EQ(ReadWorkspace(first, rows_, progress_).root->children.size(), 2u);

    const std::string damaged = dir_.file("damaged.trz");
    // The first 20 bytes of a valid workspace make a file that cannot be read whole. Reading it
    // must leave the path, the tree and the setting unchanged, and the file is not rewritten: its
    // size stays 20.
    writeFile(damaged, readFile(WorkspaceWith("whole.trz", "two")).substr(0, 20));
    dialogs_.answerNextFile(damaged);
    frame_->OnCmdMsg(ID_WORKSPACE_OPEN);
    ASSERT_FALSE(dialogs_.messages().empty());
    // rfind with start position 0 acts as a starts-with test on the message.
    EXPECT_EQ(dialogs_.messages().back().rfind("Could not read file \"" + damaged + "\"\n", 0), 0u);
    EXPECT_EQ(frame_->WorkspacePath(), first) << "a damaged file never becomes the workspace";
    EXPECT_EQ(FirstName(), "added");
    EXPECT_NE(Setting(), damaged);

    const std::string second = WorkspaceWith("second.trz", "two");
    dialogs_.answerNextFile(second);
    frame_->OnCmdMsg(ID_WORKSPACE_OPEN);
    EXPECT_EQ(frame_->WorkspacePath(), second);
    EXPECT_EQ(Setting(), second);
    EXPECT_EQ(FirstName(), "two");
    EXPECT_EQ(Tree().Model().Root().name, "second.trz");
    EXPECT_EQ(readFile(damaged).size(), 20u);
}

TEST_F(Workspace, AFailedSaveSaysSoAndLeavesTheFile)
{
    const std::string path = WorkspaceWith("stays.trz", "one");
    frame_->StartWorkspace(path, false);
    const std::string before = readFile(path);
    // A folder where the saved file would go.
    const std::string folder = dir_.file("folder.trz");
    // A non-empty folder stands where the file would be saved. The save fails with a message, the
    // workspace keeps its path, the original file keeps its bytes, and the folder's content is
    // kept.
    std::filesystem::create_directory(folder);
    writeFile(folder + "/inside", "x");
    dialogs_.answerNextFile(folder);
    frame_->OnCmdMsg(ID_WORKSPACE_SAVE_AS);
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back().rfind("Coult not save file\n" + folder + "\n", 0), 0u);
    EXPECT_EQ(frame_->WorkspacePath(), path) << "the workspace stays where it was read";
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(readFile(folder + "/inside"), "x");
}

TEST_F(Workspace, TheCommandsAreOfferedByTheirRules)
{
    // A command no target answers for counts as disabled. The command chain holds only the frame.
    const auto enabled = [this](unsigned id) { return app_.UpdateCommand(id).enabled().value_or(false); };
    app_.SetCommandChain([this] { return std::vector<mfc::CCmdTarget*>{frame_.get()}; });
    // A workspace file that could not be read leaves no tree to save.
    frame_->StartWorkspace(dir_.file("absent.trz"), false);
    EXPECT_FALSE(enabled(ID_WORKSPACE_SAVE)) << "nothing read";
    EXPECT_FALSE(enabled(ID_WORKSPACE_SAVE_AS));
    frame_->StartWorkspace("untitled.trz", true);
    EXPECT_TRUE(enabled(ID_WORKSPACE_NEW));
    EXPECT_TRUE(enabled(ID_WORKSPACE_OPEN));
    EXPECT_TRUE(enabled(ID_TREE_NEW_GROUP));
    EXPECT_TRUE(enabled(ID_TREE_NEW_MESSAGE));
    EXPECT_TRUE(enabled(ID_WORKSPACE_SAVE)) << "a new tree is saved under a name the user gives";
    EXPECT_TRUE(enabled(ID_WORKSPACE_SAVE_AS));
    frame_->StartWorkspace(WorkspaceWith("read.trz", "one"), false);
    EXPECT_TRUE(enabled(ID_WORKSPACE_SAVE));
    EXPECT_TRUE(enabled(ID_WORKSPACE_SAVE_AS));
}

TEST_F(Workspace, TheEngineSendsTheSelectedMessagesBytes)
{
    frame_->StartWorkspace("untitled.trz", true);
    EXPECT_TRUE(frame_->SelectedSendData().empty());
    // The std::string length constructor keeps the leading zero byte, which a plain literal would
    // end at. The bytes 0x00, 0x7F and 0xFF reach the engine unchanged.
    SendTreeItem* m = AddMessage("m", std::string("\x00\x7F\xFF", 3));
    Tree().Select(m);
    EXPECT_EQ(frame_->SelectedSendData(), (std::vector<std::uint8_t>{0x00, 0x7F, 0xFF}));
    EXPECT_EQ(frame_->WorkspaceBar()->GetSelectedMessageLength(), 3);
    frame_->OnCmdMsg(ID_TREE_NEW_GROUP);
    // After ID_TREE_NEW_GROUP runs, the bar reports -1 for the selected message length.
    EXPECT_EQ(frame_->WorkspaceBar()->GetSelectedMessageLength(), -1);
}

}  // namespace
}  // namespace analyzer
