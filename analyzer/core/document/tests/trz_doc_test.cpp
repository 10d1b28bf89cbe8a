/*
 * Tests how CTrzDoc saves and loads capture files. An untimed file is a list of two-byte records,
 * attribute then byte. A timed file starts with two 0xFF bytes and has ten-byte records, where the
 * byte is followed by an eight-byte time, low byte first. The CaptureFile fixture builds each
 * document on shared FixedStoreOptions and a CancelAt display, so a test can lower the size limit
 * or set a cancel point. Message boxes and file requests go to ScriptedDialogs. The tests cover
 * golden layouts, round trips, short, cut and cancelled loads, saves that replace the old file
 * only on success, and how a store counts as modified.
 */
#include "analyzer/document/trz_doc.h"
#include "fixed_store_options.h"
#include "platform/mfc/scripted_dialogs.h"
#include "analyzer/plugins/decoder_progress.h"
#include "testing/ended_process.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace analyzer {
namespace {

using platform::mfc::ScriptedDialogs;
using testing_support::readFile;
using testing_support::writeFile;

std::string Golden(const std::string& name)
{
    return testing_support::SourceDir() + "/analyzer/core/document/tests/golden/" + name;
}

// The document takes unsigned byte pointers. A string literal also gives the terminating NUL that
// AddData's length 0 relies on.
const std::uint8_t* Bytes(const char* text)
{
    return reinterpret_cast<const std::uint8_t*>(text);
}

// Every byte of this time differs, so a file with the bytes in the wrong order fails the
// comparison. Low byte first, it is written as 08 07 06 05 04 03 02 01.
constexpr Timestamp kTime = 0x0102030405060708;

struct Record {
    std::uint8_t byte;
    DataAttr attribute;
    Timestamp time;
    bool operator==(const Record&) const = default;
};

// Reads the store back one index at a time, as byte, attribute and time.
std::vector<Record> Records(const CTrzDoc& doc)
{
    std::vector<Record> records;
    for (std::int32_t i = 0; i < doc.GetData().GetCount(); ++i) {
        Record r{};
        doc.GetData().GetByte(i, r.byte, r.attribute);
        doc.GetData().GetTime(i, r.time);
        records.push_back(r);
    }
    return records;
}

// The user presses Esc and confirms once the display reaches `at` per
// mille; never while `at` is above 1000.
class CancelAt : public trz::plugins::ProgressDisplay {
public:
    void open() override {}
    void setValue(int value) override { value_ = value; }
    void close() override {}
    // The display value is compared with `at`. A display showing per mille of the work can reach
    // 1000 at most, so the default of 1001 never cancels.
    bool escapeHeld() override { return value_ >= at; }
    bool confirmCancel() override { return true; }

    int at = 1001;
    // Each document built by NewDoc reports to this display through this object.
    trz::plugins::DisplayedProgress progress{*this};

private:
    int value_ = 0;
};

class CaptureFile : public ::testing::Test {
protected:
    CTrzDoc& NewDoc()
    {
        // The documents stay in docs_ until the fixture ends, so references returned by earlier
        // NewDoc calls stay valid. Every document shares the fixture's options, flags and
        // progress.
        docs_.push_back(std::make_unique<CTrzDoc>(options_, flags_, cancel_.progress));
        return *docs_.back();
    }

    FixedStoreOptions options_;
    DocumentFlags flags_;
    CancelAt cancel_;
    ScriptedDialogs dialogs_;
    testing_support::TempDir dir_;
    std::vector<std::unique_ptr<CTrzDoc>> docs_;
};

TEST_F(CaptureFile, SavesTheGoldenLayouts)
{
    const struct {
        const char* golden;
        std::function<void(CTrzDoc&)> fill;
    } cases[] = {
        {"untimed.hex",
         [](CTrzDoc& d) {
             // Passing 0 for both time halves gives untimed records.
             d.AddData(Bytes("AB"), 0, 0, 0, 2);
             d.AddData(Bytes("\r"), ATTR_SENT, 0, 0, 1);
             d.AddData(Bytes("\x05"), ATTR_EVENT_BYTE, 0, 0, 1);
         }},
        {"timed.hex",
         [](CTrzDoc& d) {
             // A time on the first record makes the store timed. Every later record then carries
             // eight time bytes, with 0 for "C" and the 64-bit pattern of -2 for "D".
             d.AddData(Bytes("AB"), ATTR_NEW_ROW, TimestampLow(kTime), TimestampHigh(kTime), 2);
             d.AddData(Bytes("C"), ATTR_SENT, 0, 0, 1);
             d.AddData(Bytes("D"), 0, TimestampLow(-2), TimestampHigh(-2), 1);
         }},
        {"empty.hex", [](CTrzDoc&) {}},
        {"times_without_bytes.hex",
         [](CTrzDoc& d) {
             // timeLow 1 makes the store timed. RemoveAll drops the byte but not the times, so the
             // file holds the marker alone.
             d.AddData(Bytes("A"), 0, 1, 0, 1);
             d.GetData().RemoveAll();
         }},
    };
    for (const auto& c : cases) {
        CTrzDoc& doc = NewDoc();
        c.fill(doc);
        const std::string path = dir_.file(c.golden);
        // An empty document still saves, to the empty golden file.
        ASSERT_TRUE(doc.SaveCaptureFile(path)) << c.golden;
        EXPECT_EQ(readFile(path), readFile(Golden(c.golden))) << c.golden;
        // A successful save clears the modified flag.
        EXPECT_FALSE(doc.IsModified()) << c.golden;
    }
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(CaptureFile, LoadsTheTimedLayoutBackByteForByte)
{
    CTrzDoc& doc = NewDoc();
    ASSERT_TRUE(doc.LoadCaptureFile(Golden("timed.hex")));
    // Both bytes of the first AddData call share its time. "C" was saved with time 0, and "D"
    // reads back as -2.
    const std::vector<Record> expected = {
        {'A', ATTR_NEW_ROW, kTime}, {'B', 0, kTime}, {'C', ATTR_SENT, 0}, {'D', 0, -2}};
    EXPECT_EQ(Records(doc), expected);
    EXPECT_EQ(doc.GetPathName(), Golden("timed.hex"));
    // The title is the file name without its folder.
    EXPECT_EQ(doc.GetTitle(), "timed.hex");
}

// Only the first two bytes both 0xFF mark a timed file; a file that loads
// whole saves back to the same bytes, marker included.
TEST_F(CaptureFile, TheTimeMarkerOnLoadingAndSavingBack)
{
    // kTime in file order, least significant byte first.
    const std::string time = "\x08\x07\x06\x05\x04\x03\x02\x01";
    const std::string noTime(8, '\0');
    const struct {
        const char* name;
        std::string bytes;
        bool timed;
        std::vector<Record> records;
        bool whole;
    } cases[] = {
        {"empty", "", false, {}, true},
        {"a lone 0xFF", "\xff", false, {}, false},
        {"the marker alone", "\xff\xff", true, {}, true},
        {"unmarked, first record attribute 0xFF", std::string("\xff\x41\x00\x42", 4), false,
         {{'A', 0xFF, 0}, {'B', 0, 0}}, true},
        {"unmarked, first record 0xFF 0x00", std::string("\xff\x00", 2), false, {{0, 0xFF, 0}}, true},
        {"unmarked, first data byte 0xFF", std::string("\x00\xff\x01\x41", 4), false,
         {{0xFF, 0, 0}, {'A', ATTR_SENT, 0}}, true},
        {"the marker and one byte", "\xff\xff\x01", true, {}, false},
        {"the marker and a record cut short", "\xff\xff\x01\x42" + time.substr(0, 7), true, {}, false},
        {"the marker and one record", "\xff\xff\x01\x42" + time, true, {{'B', ATTR_SENT, kTime}}, true},
        {"the marker and a record without a time", std::string("\xff\xff\x00\x43", 4) + noTime, true,
         {{'C', 0, 0}}, true},
    };
    // Each case gets its own ScriptedDialogs, so the message check below sees only that case.
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        const std::string path = dir_.file("in.hex");
        writeFile(path, c.bytes);
        CTrzDoc& doc = NewDoc();
        // "a lone 0xFF" is one byte, too short for the marker and for a two-byte record, so
        // nothing loads. After the marker, one byte or 11 bytes are likewise short of a ten-byte
        // record.
        EXPECT_EQ(doc.LoadCaptureFile(path), c.whole) << c.name;
        EXPECT_EQ(doc.GetData().HasTimes(), c.timed) << c.name;
        EXPECT_EQ(Records(doc), c.records) << c.name;
        if (!c.whole)
            continue;
        EXPECT_TRUE(dialogs.messages().empty()) << c.name;
        const std::string again = dir_.file("again.hex");
        ASSERT_TRUE(doc.SaveCaptureFile(again)) << c.name;
        // A complete load saves back to the same bytes. A marked file stays marked even with no
        // records or no time, and a zero time is written as eight zero bytes.
        EXPECT_EQ(readFile(again), c.bytes) << c.name;
    }
}

TEST_F(CaptureFile, ALoadAppendsToWhatTheDocumentHolds)
{
    CTrzDoc& doc = NewDoc();
    doc.AddData(Bytes("X"), ATTR_SENT, 0, 0, 1);
    // Loading does not clear the store, so the file's four records follow the "X" already there.
    ASSERT_TRUE(doc.LoadCaptureFile(Golden("untimed.hex")));
    const std::vector<Record> expected = {
        {'X', ATTR_SENT, 0}, {'A', 0, 0}, {'B', 0, 0}, {'\r', ATTR_SENT, 0}, {5, ATTR_EVENT_BYTE, 0}};
    EXPECT_EQ(Records(doc), expected);
}

TEST_F(CaptureFile, AFileThatEndsInAPartialRecordKeepsTheWholeRecordsAndNotThePath)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Record> kept;
    } cases[] = {
        {"three untimed bytes", std::string("\x00\x41\x00", 3), {{'A', 0, 0}}},
        {"timed, 2 + 15 bytes", std::string("\xff\xff\x01\x42", 4) + std::string(8, '\0') + std::string(5, '\x01'),
         {{'B', ATTR_SENT, 0}}},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        const std::string path = dir_.file("cut.hex");
        writeFile(path, c.bytes);
        CTrzDoc& doc = NewDoc();
        EXPECT_FALSE(doc.LoadCaptureFile(path)) << c.name;
        EXPECT_EQ(Records(doc), c.kept) << c.name;
        // An incomplete load does not take the path, so a later save cannot overwrite the file
        // with part of its contents.
        EXPECT_EQ(doc.GetPathName(), "") << c.name;
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Could not read file\n" + path}) << c.name;

        // Saving now asks for a name instead of replacing the file with a
        // part of it.
        EXPECT_FALSE(doc.DoFileSave()) << c.name;
        // With no path set, DoFileSave asks for a file name. The scripted answer does not lead to
        // a save, so the file keeps its bytes.
        EXPECT_EQ(dialogs.fileRequests().size(), 1u) << c.name;
        EXPECT_EQ(readFile(path), c.bytes) << c.name;
    }
}

TEST_F(CaptureFile, AnEmptyFileLoadsNothingAndTakesThePath)
{
    CTrzDoc& doc = NewDoc();
    // Zero bytes give an untimed file with no records. The load is complete, so the path is taken.
    EXPECT_TRUE(doc.LoadCaptureFile(Golden("empty.hex")));
    EXPECT_EQ(doc.GetData().GetCount(), 0);
    EXPECT_EQ(doc.GetPathName(), Golden("empty.hex"));
}

TEST_F(CaptureFile, AMissingFileSaysWhyAndLoadsNothing)
{
    CTrzDoc& doc = NewDoc();
    const std::string path = dir_.file("missing.hex");
    EXPECT_FALSE(doc.LoadCaptureFile(path));
    // The message is the system's error text, then the path on its own line.
    EXPECT_EQ(dialogs_.messages(), std::vector<std::string>{"No such file or directory\n" + path});
    EXPECT_EQ(doc.GetPathName(), "");
}

TEST_F(CaptureFile, ALoadBeyondTheDocumentLimitStopsAndSaysHowMuchItHolds)
{
    // Two records fit. The third AddByte fails, so the load stops with 2 of the file's 8 / 2 = 4
    // records, which is 50 %.
    options_.maxDocumentSize = 2;
    CTrzDoc& doc = NewDoc();
    EXPECT_FALSE(doc.LoadCaptureFile(Golden("untimed.hex")));
    EXPECT_EQ(doc.GetData().GetCount(), 2);
    const std::string path = Golden("untimed.hex");
    // The frame tells it, in the Status/Errors list and in a message.
    EXPECT_TRUE(dialogs_.messages().empty());
    // LoadCut holds the text for the frame instead of showing a message box.
    EXPECT_EQ(doc.LoadCut(), "The capture file " + path +
                                 " did not fit: the document holds 2 of 4 bytes (50 %). A document holds at most 2 "
                                 "bytes (\"Max document buffer size\", Tools > Options, Document tab).");
    EXPECT_EQ(doc.GetPathName(), "");
    // The document was built with the old limit, yet the next load must fit. The store therefore
    // reads the limit on each add.
    options_.maxDocumentSize = 100;
    EXPECT_TRUE(doc.LoadCaptureFile(path));
    // Each load clears LoadCut first, so a load that fits leaves it empty.
    EXPECT_EQ(doc.LoadCut(), "") << "a later load that fits";
}

TEST_F(CaptureFile, ACancelledLoadKeepsWhatWasReadWithoutThePath)
{
    // untimed.hex has 8 bytes. The load steps at offsets 2, 4, 6 and 8, so the display reaches 500
    // per mille after the second record and the load stops with 2 records.
    cancel_.at = 500;
    CTrzDoc& doc = NewDoc();
    EXPECT_FALSE(doc.LoadCaptureFile(Golden("untimed.hex")));
    EXPECT_EQ(doc.GetData().GetCount(), 2);
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_TRUE(dialogs_.messages().empty());
}

TEST_F(CaptureFile, ASaveThatFailsOrIsCancelledLeavesTheOldFile)
{
    const std::string path = dir_.file("kept.hex");
    writeFile(path, "old");
    CTrzDoc& doc = NewDoc();
    doc.AddData(Bytes("ABC"), 0, 0, 0, 3);
    // With cancel set at 1, the save is cancelled while records are still being copied, before
    // anything reaches the disk.
    cancel_.at = 1;
    EXPECT_FALSE(doc.SaveCaptureFile(path));
    cancel_.at = 1001;
    EXPECT_EQ(readFile(path), "old");
    // A save that does not finish leaves the document modified.
    EXPECT_TRUE(doc.IsModified());

    std::filesystem::create_directory(dir_.file("sub"));
    const std::string inside = dir_.file("sub/kept.hex");
    writeFile(inside, "old");
    // A folder that can be read but not written stops the temporary file from being created beside
    // the target.
    std::filesystem::permissions(dir_.file("sub"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root is not held back by permission bits, so this part runs only for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(doc.SaveCaptureFile(inside));
        EXPECT_EQ(readFile(inside), "old");
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_EQ(dialogs_.messages()[0], "Permission denied\n" + inside);
    }
    // Write permission is restored so that the temporary folder can be removed.
    std::filesystem::permissions(dir_.file("sub"), std::filesystem::perms::owner_all);
    // Only kept.hex and sub remain, so neither failed save left a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2)
        << "no temporary file is left behind";
}

TEST_F(CaptureFile, SavingThroughASymbolicLinkReplacesWhatItLeadsToAndClearsLeftovers)
{
    std::filesystem::create_directory(dir_.file("captures"));
    const std::string target = dir_.file("captures/line.hex");
    writeFile(target, "old");
    const std::string link = dir_.file("line.hex");
    // A relative link, resolved from the folder that holds it.
    std::filesystem::create_symlink("captures/line.hex", link);
    // What a save killed half-way left beside the file.
    const std::string leftover = target + "." + std::to_string(testing_support::EndedProcessId()) + ".tmp";
    // The leftover is named after the target's path, not the link's, and carries the id of a
    // process that has ended.
    writeFile(leftover, std::string("\x00\x41", 2));

    CTrzDoc& doc = NewDoc();
    doc.AddData(Bytes("AB"), 0, 0, 0, 2);
    doc.AddData(Bytes("\r"), ATTR_SENT, 0, 0, 1);
    doc.AddData(Bytes("\x05"), ATTR_EVENT_BYTE, 0, 0, 1);
    ASSERT_TRUE(doc.SaveCaptureFile(link));
    // The link is kept; the file it points to is replaced.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(target), readFile(Golden("untimed.hex")));
    // Saving removes leftovers from ended processes, so only line.hex remains in captures.
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.file("captures")), {}), 1);

    CTrzDoc& again = NewDoc();
    // A load through the link gives back the records that were saved.
    ASSERT_TRUE(again.LoadCaptureFile(link));
    EXPECT_EQ(Records(again), Records(doc));
}

TEST(CaptureDocument, ADocumentAtItsLimitRefusesDataAndStaysUnmodified)
{
    FixedStoreOptions options;
    options.maxDocumentSize = 0;
    DocumentFlags flags;
    trz::plugins::NoProgress progress;
    CTrzDoc doc(options, flags, progress);
    // With a limit of 0, no byte is added. The count stays the same, so the document is not marked
    // as modified.
    EXPECT_FALSE(doc.AddData(Bytes("A"), 0, 0, 0, 1));
    EXPECT_FALSE(doc.IsModified());
}

TEST(CaptureDocument, ABlockThatFitsOnlyInPartKeepsItsFirstBytesAsAChange)
{
    FixedStoreOptions options;
    options.maxDocumentSize = 3;
    DocumentFlags flags;
    ScriptedDialogs dialogs;
    trz::plugins::NoProgress progress;
    CTrzDoc doc(options, flags, progress);
    // Length 0 means strlen, so 4 bytes. With a limit of 3, three are kept and the call still
    // fails.
    EXPECT_FALSE(doc.AddData(Bytes("ABCD"), 0, 0, 0, 0)) << "length 0 takes the text up to its end";
    EXPECT_EQ(doc.GetData().GetCount(), 3);
    EXPECT_TRUE(doc.IsModified());
    // Cancel on the save question makes SaveModified fail, so the document stays open.
    dialogs.answerNextMessage(platform::mfc::IDCANCEL);
    EXPECT_FALSE(doc.SaveModified()) << "closing asks before the bytes are dropped";
}

TEST(CaptureDocument, NoQuestionOnClosingWhenTheSettingSaysSo)
{
    FixedStoreOptions options;
    DocumentFlags flags;
    ScriptedDialogs dialogs;
    trz::plugins::NoProgress progress;
    CTrzDoc doc(options, flags, progress);
    doc.AddData(Bytes("A"), 0, 0, 0, 1);
    // The flag is set after the document is built, and is read when SaveModified runs.
    flags.noQuestionSaveDocument = true;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_FALSE(doc.IsModified());
}

TEST(CaptureDocument, SwappingTheStoreHandsTheOldOneToTheCaller)
{
    FixedStoreOptions options;
    DocumentFlags flags;
    trz::plugins::NoProgress progress;
    CTrzDoc doc(options, flags, progress);
    doc.AddData(Bytes("AB"), 0, 0, 0, 2);
    auto replacement = std::make_unique<CCommData>(true, options);
    replacement->AddByte('Z', 0, 0, 0);
    // The caller gets the old store with its 2 bytes, and the document now holds the one-byte
    // replacement.
    auto old = doc.SwapData(std::move(replacement));
    EXPECT_EQ(old->GetCount(), 2);
    EXPECT_EQ(doc.GetData().GetCount(), 1);
}

}  // namespace
}  // namespace analyzer
