/*
 * Keeps a capture document's bytes in a CCommData store and moves them to and from capture files.
 * Saving builds the whole file in memory and passes it to ReplaceFile. The file is an optional
 * two-byte 0xFF marker, then for each byte its attribute, the byte itself and, when timed, an
 * eight-byte time with the low byte first. Loading reads the whole file, chooses the layout from
 * the marker and adds records one at a time. It stops at the end, at a short record, at the
 * store's limit or at a cancel. Both directions call Start, then Step, then End on the shared
 * progress. Only a complete load takes the path, and only a written save clears the modified flag.
 */
#include "analyzer/document/trz_doc.h"
#include "analyzer/document/document_limit.h"

#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "platform/files/replace_file.h"
#include "platform/mfc/dialogs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace analyzer {
namespace {

// Two of these as the first bytes mark a timed file.
constexpr std::uint8_t kTimeMarker = 0xFF;
// A string resource id, read through LoadResString.
constexpr int kStrCouldNotReadFile = 251;

void ShowFileError(int error, const std::string& path)
{
    platform::mfc::AfxMessageBox(SystemErrorText(static_cast<std::uint32_t>(error)) + "\n" + path,
                                 platform::mfc::MB_ICONERROR);
}

// Reads the whole file into bytes in 64 KiB chunks. A read interrupted by a signal is retried. The
// size from fstat only reserves room, so a file that changes size while it is read is still read
// to its end. On failure, error holds errno.
bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes, int& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // Each chunk is appended after the bytes already read. A read of 0 bytes ends the loop.
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

// Writes the time least significant byte first: 0x0102030405060708 becomes 08 07 06 05 04 03 02
// 01.
void PutTime(std::vector<std::uint8_t>& out, Timestamp time)
{
    const auto bits = static_cast<std::uint64_t>(time);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

Timestamp GetTime(const std::uint8_t* in)
{
    std::uint64_t bits = 0;
    // The last byte is shifted in first, so in[0] ends in the low eight bits, the reverse of
    // PutTime.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | in[i];
    return static_cast<Timestamp>(bits);
}

}  // namespace

CTrzDoc::CTrzDoc(const StoreOptions& storeOptions, const DocumentFlags& flags, trz::plugins::Progress& progress)
    : flags_(flags), progress_(progress), store_(std::make_unique<CCommData>(true, storeOptions))
{
}

CTrzDoc::~CTrzDoc() = default;

// A length of 0 with data means the data is NUL-terminated text, so its length is taken with
// strlen. The result is whatever AddBytes returns, but the modified flag follows the count. A
// block that fits only in part still marks the document as modified.
bool CTrzDoc::AddData(const std::uint8_t* data, DataAttr attribute, std::uint32_t timeLow, std::uint32_t timeHigh,
                      std::int32_t length)
{
    if (length == 0 && data)
        length = static_cast<std::int32_t>(std::strlen(reinterpret_cast<const char*>(data)));
    const std::int32_t before = store_->GetCount();
    const bool added = store_->AddBytes(data, attribute, length, timeLow, timeHigh);
    // A block that did not fit whole still leaves its first bytes in the
    // store: they are changes the question on closing must not forget.
    if (store_->GetCount() != before)
        SetModifiedFlag();
    return added;
}

// The document takes the given store, and the caller gets the previous one.
std::unique_ptr<CCommData> CTrzDoc::SwapData(std::unique_ptr<CCommData> store)
{
    std::swap(store_, store);
    return store;
}

void CTrzDoc::SetConnected(bool connected)
{
    connected_ = connected;
    // The frame's counts are refreshed after each connection change.
    UpdateFrameCounts();
}

void CTrzDoc::Serialize()
{
    // Redraws every view; nothing is read or written here.
    UpdateAllViews(nullptr, HINT_ALL);
}

bool CTrzDoc::SaveCaptureFile(const std::string& path)
{
    const std::int32_t count = store_->GetCount();
    // The progress runs over the record count, and each step below passes the index of the record
    // just copied.
    progress_.Start(static_cast<std::uint32_t>(count));

    // A store keeps its times from its first timed byte on, also when it
    // has been emptied since: such a file is the marker alone.
    const bool timed = store_->HasTimes();
    std::vector<std::uint8_t> file;
    // Ten bytes per timed record or two per untimed record, plus two for a marker that may be
    // needed.
    file.reserve(static_cast<std::size_t>(count) * (timed ? 10 : 2) + 2);
    if (timed) {
        file.push_back(kTimeMarker);
        file.push_back(kTimeMarker);
    }
    bool ok = true;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        DataAttr attribute = 0;
        store_->GetByte(i, byte, attribute);
        file.push_back(attribute);
        file.push_back(byte);
        if (timed) {
            Timestamp time = 0;
            store_->GetTime(i, time);
            PutTime(file, time);
        }
        // A cancel stops the copy before anything is written, so the old file remains.
        if (!progress_.Step(static_cast<std::uint32_t>(i))) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // The new file is written beside the old one and renamed over it: a
        // save that fails or is cancelled half-way leaves the old file.
        const auto replaced = platform::files::ReplaceFile(
            path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
        ok = replaced.ok();
        if (!ok)
            ShowFileError(replaced.systemError(), path);
    }
    // Only a written file clears the modified flag.
    if (ok)
        SetModifiedFlag(false);
    // End runs on every path once Start has run.
    progress_.End();
    return ok;
}

bool CTrzDoc::LoadCaptureFile(const std::string& path)
{
    // Cleared first, so a load that fits reports an empty LoadCut.
    loadCut_.clear();
    std::vector<std::uint8_t> file;
    int error = 0;
    // Start has not run yet, so nothing needs ending before the return.
    if (!ReadAll(path, file, error)) {
        ShowFileError(error, path);
        return false;
    }
    const std::size_t length = file.size();
    // The progress runs over the file's bytes, and each step passes the offset after the record
    // just read.
    progress_.Start(static_cast<std::uint32_t>(length));

    // Both first bytes must be 0xFF. "\xff\x41" is an untimed record with attribute 0xFF.
    const bool timed = length >= 2 && file[0] == kTimeMarker && file[1] == kTimeMarker;
    // A timed file makes a timed capture even when none of its records has
    // a time, or it holds none: saving it again keeps the marker.
    if (timed && !store_->KeepTimes()) {
        // A store that cannot keep times stops the load before any record is added, and the
        // failure is shown as out of memory.
        progress_.End();
        ShowFileError(ENOMEM, path);
        return false;
    }
    // Records start after the marker, two bytes long or ten with a time.
    const std::size_t recordSize = timed ? 10 : 2;
    std::size_t offset = timed ? 2 : 0;
    bool complete = true;
    while (offset < length) {
        if (length - offset < recordSize) {
            // A short record at the end stops the load. The records already added stay in the
            // store.
            platform::mfc::AfxMessageBox(LoadResString(kStrCouldNotReadFile) + "\n" + path,
                                         platform::mfc::MB_ICONERROR);
            complete = false;
            break;
        }
        const DataAttr attribute = file[offset];
        const std::uint8_t byte = file[offset + 1];
        const Timestamp time = timed ? GetTime(&file[offset + 2]) : 0;
        offset += recordSize;
        if (!store_->AddByte(byte, attribute, TimestampLow(time), TimestampHigh(time))) {
            // The whole file's record count, for the cut text. For example, 8 untimed bytes give 4
            // records, and a timed file divides its length minus 2 by 10.
            const std::size_t records = (length - (timed ? 2 : 0)) / recordSize;
            loadCut_ = DocumentCutText("The capture file " + path, store_->GetCount(),
                                       static_cast<std::int64_t>(records), store_->Limit());
            complete = false;
            break;
        }
        if (!progress_.Step(static_cast<std::uint32_t>(offset))) {
            // A cancel on the step that reaches the end still counts as a complete load.
            complete = offset >= length;
            break;
        }
    }
    progress_.End();
    // The views are updated even after a failure, since records may have been added.
    UpdateAllViews(nullptr, HINT_NEW_DATA);
    // Only a complete load names the document after the file, so a later save cannot replace the
    // file with part of it.
    if (complete)
        SetPathName(path);
    return complete;
}

bool CTrzDoc::SaveModified()
{
    // With the setting on, the modified flag is cleared first, so the base class has nothing to
    // ask about and closes without a question.
    if (flags_.noQuestionSaveDocument)
        SetModifiedFlag(false);
    return CDocument::SaveModified();
}

}  // namespace analyzer
