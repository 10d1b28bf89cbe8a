/*
 * Tests whole workspace files through ProbeWorkspaceHeader, ReadWorkspace and WriteWorkspaceFile,
 * for both the binary form and the older text form. Golden files in the source tree are read and
 * compared by Listing, and a separate Python script cross-checks the files the program saves. Each
 * test works in a fresh temporary folder. The fixture's progress is shared by every Read in a
 * test, so its start and end counts must stay equal. Damaged, missing and cancelled inputs must
 * give no tree and a message that names the path and the reason.
 */
#include "analyzer/workspace/workspace_file.h"

#include "../../document/tests/fixed_store_options.h"
#include "analyzer/workspace/send_tree_record.h"
#include "recording_progress.h"
#include "send_tree_listing.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace analyzer {
namespace {

using testing_listing::Listing;
using testing_support::readFile;
using testing_support::writeFile;

// Golden files are found through the source directory, so the tests do not depend on the working
// directory.
std::string Golden(const std::string& name)
{
    return testing_support::SourceDir() + "/analyzer/core/workspace/tests/golden/" + name;
}

// The golden files' own reader, written apart from this code, lists a file.
std::string ListedByScript(const std::string& path)
{
    // The path is wrapped in single quotes for the shell that popen runs.
    const std::string command = "/usr/bin/python3 '" + Golden("make_golden.py") + "' --read '" + path + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        // A failing script turns into text that cannot equal any listing, so the comparison fails
        // and shows the script's output. If popen itself fails, the empty result fails the
        // comparison in the same way.
        if (::pclose(pipe) != 0)
            return "script failed: " + out;
    }
    return out;
}

class WorkspaceFile : public ::testing::Test {
protected:
    // Uses the fixture's options and progress, so the progress counts add up over every Read in a
    // test.
    WorkspaceLoad Read(const std::string& path) { return ReadWorkspace(path, options_, progress_); }

    FixedStoreOptions options_;
    RecordingProgress progress_;
    testing_support::TempDir dir_;
};

TEST_F(WorkspaceFile, GoldenFilesOfBothFormsLoadItemByItem)
{
    for (const char* name : {"binary", "older"}) {
        const WorkspaceLoad load = Read(Golden(std::string(name) + ".trz"));
        ASSERT_TRUE(load.ok()) << name << ": " << load.message;
        // The root takes the file's name without its folder.
        EXPECT_EQ(load.root->name, std::string(name) + ".trz");
        EXPECT_EQ(Listing(*load.root), readFile(Golden(std::string(name) + ".expected"))) << name;
        // Each Start must be matched by an End, whichever reader the version chose.
        EXPECT_EQ(progress_.starts, progress_.ends) << name;
    }
}

TEST_F(WorkspaceFile, ASavedTreeIsReadBackByTheScriptAndByTheProgram)
{
    for (const char* name : {"binary", "older"}) {
        const WorkspaceLoad load = Read(Golden(std::string(name) + ".trz"));
        ASSERT_TRUE(load.ok()) << name;
        const std::string path = dir_.file(std::string("saved-") + name + ".trz");
        const WorkspaceSave save = WriteWorkspaceFile(path, *load.root, progress_);
        ASSERT_EQ(save.result, WorkspaceSave::Result::Saved) << save.message;
        // Whatever form was loaded, saving always writes the current binary header, so a text-form
        // file is saved in the binary form.
        EXPECT_EQ(readFile(path).substr(0, kWorkspaceHeaderSize), "[TRZ]\n[2.00]\n");

        const WorkspaceLoad again = Read(path);
        ASSERT_TRUE(again.ok()) << again.message;
        // The script's listing of the saved bytes must equal the program's own, which checks the
        // writer against a reader written separately.
        EXPECT_EQ(ListedByScript(path), Listing(*again.root)) << name;
        // Only the binary original is also held to its expected listing after the round trip.
        if (std::string(name) == "binary") {
            EXPECT_EQ(Listing(*again.root), readFile(Golden("binary.expected")));
        }
    }
}

TEST_F(WorkspaceFile, TheVersionLineChoosesTheForm)
{
    const struct {
        const char* header;
        WorkspaceProbe::Result result;
        bool textForm;
        bool message;
    } cases[] = {
        {"[TRZ]\n[1.21]\n", WorkspaceProbe::Result::Ok, true, false},
        {"[TRZ]\n[1.22]\n", WorkspaceProbe::Result::Ok, false, false},
        {"[TRZ]\n[2.00]\n", WorkspaceProbe::Result::Ok, false, false},
        {"[TRZ]\r\n[1.100]\r\n", WorkspaceProbe::Result::Ok, false, false},  // counts as 200
        {"[TRZ]\n[0.99]\n", WorkspaceProbe::Result::Ok, true, false},
        {"[[TRZ]]\n[2.00]\n", WorkspaceProbe::Result::Ok, false, false},
        {"[trz]\n[2.00]\n", WorkspaceProbe::Result::NotTrz, false, true},
        {"TRZ\n[2.00]\n", WorkspaceProbe::Result::NotTrz, false, true},
        {"", WorkspaceProbe::Result::NotTrz, false, true},
        {"[TRZ]\n[2]\n", WorkspaceProbe::Result::NoVersion, false, true},
        {"[TRZ]\n[two.00]\n", WorkspaceProbe::Result::NoVersion, false, true},
        {"[TRZ]\n", WorkspaceProbe::Result::NoVersion, false, true},
    };
    // All cases write to the same path, replacing the previous header.
    for (const auto& c : cases) {
        const std::string path = dir_.file("probe.trz");
        writeFile(path, c.header);
        const WorkspaceProbe probe = ProbeWorkspaceHeader(path);
        // The first line's section name must be exactly TRZ, so lower case or TRZ without brackets
        // is NotTrz, while doubled brackets still pass. CRLF endings are accepted, and a version
        // needs digits before the dot and after it.
        EXPECT_EQ(probe.result, c.result) << c.header;
        if (probe.result == WorkspaceProbe::Result::Ok) {
            EXPECT_EQ(probe.IsTextForm(), c.textForm) << c.header;
        }
        // Every refusal carries a message, and Ok carries none.
        EXPECT_EQ(!probe.message.empty(), c.message) << c.header;
    }
    // A missing file is told apart from a file that is not a workspace.
    EXPECT_EQ(ProbeWorkspaceHeader(dir_.file("absent.trz")).result, WorkspaceProbe::Result::CannotOpen);
}

TEST_F(WorkspaceFile, AHeaderAloneIsATreeOfTheRootOnly)
{
    const std::string path = dir_.file("empty.trz");
    // This is the writer's header with no records after it; zero record bytes read as success.
    writeFile(path, WorkspaceHeaderText());
    const WorkspaceLoad load = Read(path);
    ASSERT_TRUE(load.ok()) << load.message;
    EXPECT_TRUE(load.root->children.empty());
}

TEST_F(WorkspaceFile, DamagedFilesAreRefusedWholeWithAReason)
{
    // The binary golden is cut or extended so that each case damages one spot.
    const std::string golden = readFile(Golden("binary.trz"));
    // The first record: kind, ids and name length at 13, its name "zeta" at 26.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut in the header", golden.substr(0, 9), "header"},
        {"cut in a name", golden.substr(0, 28), "claims more bytes"},
        {"cut in the data of the last message", golden.substr(0, golden.size() - 1), "claims more bytes"},
        {"a count past the end",
         golden + std::string("\x02\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00x\xF0\xFF\xFF\x0F", 18),
         "claims more bytes"},
        {"a kind that is none", golden + std::string("\x07", 1), "unknown kind"},
        {"a text form that stops at a shallow section",
         "[TRZ]\r\n[1.21]\r\n\r\n[[[SendData]]]\r\n\r\n[[[DATA]]]\r\nName=a\r\n\r\n[END]\r\n", "END"},
        {"a text form without send data", "[TRZ]\n[1.00]\n\n[Other]\n\n", "no send data"},
    };
    // Nine bytes end inside the version line, so the probe refuses the file. 28 bytes end two
    // bytes into "zeta". The appended record claims 0x0FFFFFF0 data bytes but brings none, and a
    // lone byte 7 is no kind. The text cases stop at the depth-1 section [END] and at a section
    // other than SendData.
    for (const auto& c : cases) {
        const std::string path = dir_.file("damaged.trz");
        writeFile(path, c.bytes);
        const WorkspaceLoad load = Read(path);
        EXPECT_FALSE(load.ok()) << c.name;
        // Every refusal, from either reader, starts with the same "Could not read file" text and
        // the quoted path.
        EXPECT_NE(load.message.find("Could not read file \"" + path + "\""), std::string::npos)
            << c.name << ": " << load.message;
        EXPECT_NE(load.message.find(c.reason), std::string::npos) << c.name << ": " << load.message;
    }
}

TEST_F(WorkspaceFile, AFileThatCannotBeReadSaysSoWithThePath)
{
    const std::string path = dir_.file("absent.trz");
    const WorkspaceLoad load = Read(path);
    EXPECT_FALSE(load.ok());
    EXPECT_NE(load.message.find(path), std::string::npos) << load.message;
    // The reason is the system's own text for the missing file.
    EXPECT_NE(load.message.find("No such file"), std::string::npos) << load.message;
}

TEST_F(WorkspaceFile, ACancelledLoadGivesNoTree)
{
    for (const char* name : {"binary", "older"}) {
        RecordingProgress progress;
        // The progress asks to cancel partway, and the reader must drop the tree it has read so
        // far.
        progress.cancelAt = 2;
        const WorkspaceLoad load = ReadWorkspace(Golden(std::string(name) + ".trz"), options_, progress);
        EXPECT_FALSE(load.ok()) << name;
        EXPECT_NE(load.message.find("cancelled"), std::string::npos) << load.message;
        // End still matches Start because ProgressRun ends the run however the reader returns.
        EXPECT_EQ(progress.ends, progress.starts) << name;
    }
}

TEST_F(WorkspaceFile, ASaveThatFailsOrIsCancelledLeavesTheOldFile)
{
    const WorkspaceLoad load = Read(Golden("binary.trz"));
    ASSERT_TRUE(load.ok());
    const std::string path = dir_.file("kept.trz");
    writeFile(path, "old content");

    RecordingProgress cancelling;
    // Cancelling while the records are built returns before anything touches the disk, so the old
    // content stays.
    cancelling.cancelAt = 1;
    EXPECT_EQ(WriteWorkspaceFile(path, *load.root, cancelling).result, WorkspaceSave::Result::Cancelled);
    EXPECT_EQ(readFile(path), "old content");

    // A folder stands where the file would go: the rename fails.
    const std::string folder = dir_.file("folder.trz");
    std::filesystem::create_directory(folder);
    writeFile(folder + "/inside", "x");
    // A folder at the target path makes the replace fail. The message starts with the resource
    // text exactly as it is spelled there, followed by the path, and the folder's content is left
    // alone.
    const WorkspaceSave failed = WriteWorkspaceFile(folder, *load.root, progress_);
    EXPECT_EQ(failed.result, WorkspaceSave::Result::Failed);
    EXPECT_EQ(failed.message.rfind("Coult not save file\n" + folder + "\n", 0), 0u) << failed.message;
    EXPECT_EQ(readFile(folder + "/inside"), "x");

    const std::string missing = dir_.file("no/such/folder.trz");
    // A target inside a folder that does not exist fails too; no folders are created.
    EXPECT_EQ(WriteWorkspaceFile(missing, *load.root, progress_).result, WorkspaceSave::Result::Failed);
}

TEST_F(WorkspaceFile, TheTextFormReadsItsDataLinesAsPairs)
{
    const struct {
        const char* value;
        const char* data;
    } cases[] = {
        {"41 42 43", "41 42 43"},
        {"41 42 4", "41 42"},
        {"4142", "41"},
        {"41-42;43", "41 42 43"},
        {"zz 41", "41"},
        {"4 ", "04"},
        {"", ""},
    };
    // Values are read three characters at a time: two digits and one separator of any kind. A lone
    // trailing digit is dropped, "4142" gives only 41 because the next pair would start at the
    // fourth character, "zz" gives nothing, and "4 " gives 04.
    for (const auto& c : cases) {
        const std::string path = dir_.file("pairs.trz");
        // Version 1.20 selects the text form; the single message m has one data line at offset 0.
        writeFile(path, std::string("[TRZ]\n[1.20]\n\n[[[SendData]]]\n\n[[[DATA]]]\nName=m\n0x0000=") + c.value + "\n");
        const WorkspaceLoad load = Read(path);
        ASSERT_TRUE(load.ok()) << c.value << ": " << load.message;
        EXPECT_EQ(Listing(*load.root), std::string("1\tM\tm\t") + c.data + "\n") << c.value;
    }
}

TEST_F(WorkspaceFile, ASectionRightAfterTheDataLinesIsReadToo)
{
    const std::string path = dir_.file("tight.trz");
    // No empty line stands between a's data line and the next section, so that section line must
    // be read rather than skipped.
    writeFile(path, "[TRZ]\n[1.20]\n\n[[[SendData]]]\n\n[[[DATA]]]\nName=a\n0x0000=41\n[[[DATA]]]\nName=b\n");
    const WorkspaceLoad load = Read(path);
    ASSERT_TRUE(load.ok()) << load.message;
    EXPECT_EQ(Listing(*load.root), "1\tM\ta\t41\n1\tM\tb\t\n");
}

// A group section without a name makes no group: the messages after it stay
// in the group read before it.
TEST_F(WorkspaceFile, TheTextFormMakesNoGroupOfAnEmptyName)
{
    const std::string path = dir_.file("nameless.trz");
    writeFile(path,
              "[TRZ]\n[1.21]\n\n[[[SendData]]]\n\n"
              "[[[GROUP]]]\nName=g\n[[[[DATA]]]]\nName=a\n0x0000=41\n\n"
              "[[[GROUP]]]\nName=\n[[[[DATA]]]]\nName=b\n0x0000=42\n\n");
    const WorkspaceLoad load = Read(path);
    ASSERT_TRUE(load.ok()) << load.message;
    // b still lands in g, because depth 4 places a message in the group read last.
    EXPECT_EQ(Listing(*load.root), "1\tG\tg\t\n2\tM\ta\t41\n2\tM\tb\t42\n");
}

}  // namespace
}  // namespace analyzer
