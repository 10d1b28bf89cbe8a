/*
 * Turns send-tree items into the packed record sequence and back. RecordWriter hands out ids in
 * write order and recurses depth first, so a child's record always follows its parent's.
 * ReadRecords maps each id to the item it created. It files each record under the item its parent
 * id names, or else under the caller's default parent, and sorts each touched group once at the
 * end. Progress is stepped after each message on both sides, and a false answer stops the work.
 */
#include "analyzer/workspace/send_tree_record.h"

#include "analyzer/common/string_table.h"
#include "analyzer/plugins/decoder_progress.h"
#include "platform/text/cp1252.h"
#include "workspace_texts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

namespace analyzer {

namespace {

constexpr int kStrOutOfMemory = 127;

void PutU32(std::string& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Caps a position at the largest 32-bit value, so large data still gives the progress a valid
// number.
std::uint32_t Clamped(std::size_t position)
{
    return static_cast<std::uint32_t>(std::min<std::size_t>(position, std::numeric_limits<std::uint32_t>::max()));
}

// Writes the records of one item and what lies below it; ids are handed out
// in the order written, so every id is unique within one sequence.
class RecordWriter {
public:
    RecordWriter(std::string& out, trz::plugins::Progress* progress, std::uint32_t base)
        : out_(out), progress_(progress), base_(base), start_(out.size())
    {
    }

    // Starts at 1 and counts up once per call, so ids never repeat within one writer.
    std::uint32_t NewId() { return nextId_++; }

    bool Item(const SendTreeItem& item, std::uint32_t id, std::uint32_t parentId)
    {
        const std::string name = platform::text::Utf8ToCp1252(item.name);
        // Anything that is not a message, including the root, is written as a group.
        out_.push_back(static_cast<char>(item.IsMessage() ? SendTreeKind::Message : SendTreeKind::Group));
        PutU32(out_, id);
        PutU32(out_, parentId);
        PutU32(out_, static_cast<std::uint32_t>(name.size()));
        out_.append(name);
        if (item.IsMessage()) {
            const CCommData& data = item.object->GetData();
            const auto count = static_cast<std::uint32_t>(data.GetCount());
            PutU32(out_, count);
            const std::size_t at = out_.size();
            out_.resize(at + count);
            if (count)
                data.CopyData(0, reinterpret_cast<std::uint8_t*>(out_.data() + at), data.GetCount());
            // Progress moves only after messages: base plus the bytes this writer has added.
            // Example: base 13 after a 20-byte first record gives 33.
            return !progress_ || progress_->Step(Clamped(base_ + (out_.size() - start_)));
        }
        return Children(item, id);
    }

    bool Children(const SendTreeItem& item, std::uint32_t id)
    {
        for (const auto& child : item.children)
            if (!Item(*child, NewId(), id))
                return false;
        return true;
    }

private:
    std::string& out_;
    trz::plugins::Progress* progress_;
    std::uint32_t base_;
    std::size_t start_;
    std::uint32_t nextId_ = 1;
};

}  // namespace

bool AppendChildRecords(std::string& out, const SendTreeItem& item, trz::plugins::Progress* progress,
                        std::uint32_t basePosition)
{
    RecordWriter writer(out, progress, basePosition);
    // The item itself takes id 1 but writes no record, so its children carry a parent id that no
    // record holds. A reader therefore puts them under its own default parent.
    return writer.Children(item, writer.NewId());
}

std::uint64_t ChildRecordsSize(const SendTreeItem& item)
{
    std::uint64_t size = 0;
    for (const auto& child : item.children) {
        // Mirrors the writer field for field. Example: group "G" holding message "M" with two
        // bytes gives 13+1 for G, then 13+1+4+2 for M, 34 in all.
        size += kRecordFixedSize + platform::text::Cp1252Length(child->name);
        size += child->IsMessage() ? 4 + static_cast<std::uint64_t>(child->object->GetData().GetCount())
                                   : ChildRecordsSize(*child);
    }
    return size;
}

std::string SerializeItem(const SendTreeItem& item)
{
    std::string out;
    RecordWriter writer(out, nullptr, 0);
    // The parent's id is one that no record of the block carries, so a
    // reader puts the item where it is pasted; the root has parent 0.
    const std::uint32_t parentId = item.parent ? writer.NewId() : 0;
    writer.Item(item, writer.NewId(), parentId);
    return out;
}

std::string GroupItemBlock(const SendTreeItem& item)
{
    const std::string records = SerializeItem(item);
    std::string block;
    block.reserve(4 + records.size());
    PutU32(block, static_cast<std::uint32_t>(records.size()));
    block.append(records);
    return block;
}

RecordReadResult ReadRecords(const std::uint8_t* bytes, std::size_t size, SendTreeItem& defaultParent,
                             const StoreOptions& options, trz::plugins::Progress* progress,
                             std::uint32_t basePosition)
{
    std::unordered_map<std::uint32_t, SendTreeItem*> items;
    std::vector<SendTreeItem*> filled;
    RecordReadResult result;
    std::size_t at = 0;
    // Written as length <= size - from so that a huge length cannot overflow. Every caller keeps
    // from at most size.
    const auto fits = [&](std::size_t from, std::uint64_t length) { return length <= size - from; };

    while (at < size) {
        result.offset = at;
        const auto kind = static_cast<SendTreeKind>(bytes[at]);
        if (kind != SendTreeKind::Group && kind != SendTreeKind::Message) {
            result.error = RecordError::BadKind;
            break;
        }
        std::size_t p = at + 1;
        if (!fits(p, 12)) {
            result.error = RecordError::CutShort;
            break;
        }
        const std::uint32_t id = GetU32(bytes + p);
        const std::uint32_t parentId = GetU32(bytes + p + 4);
        const std::uint32_t nameLength = GetU32(bytes + p + 8);
        p += 12;
        // Checked before the bounds check, so a huge damaged length is reported as too long, not
        // as cut short.
        if (nameLength > kMaxItemNameLength) {
            result.error = RecordError::NameTooLong;
            break;
        }
        if (!fits(p, nameLength)) {
            result.error = RecordError::CutShort;
            break;
        }
        const std::string name =
            platform::text::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes + p), nameLength));
        p += nameLength;

        const std::uint8_t* data = nullptr;
        std::uint32_t dataLength = 0;
        if (kind == SendTreeKind::Message) {
            if (!fits(p, 4)) {
                result.error = RecordError::CutShort;
                break;
            }
            dataLength = GetU32(bytes + p);
            p += 4;
            // Data longer than INT32_MAX could not be held by the store, so it also counts as
            // damaged.
            if (!fits(p, dataLength) || dataLength > static_cast<std::uint32_t>(INT32_MAX)) {
                result.error = RecordError::CutShort;
                break;
            }
            data = bytes + p;
            p += dataLength;
        }

        const auto known = items.find(parentId);
        // An unknown parent id falls back to defaultParent, as the first records of a block always
        // do. A message parent hands over its own parent.
        SendTreeItem& parent = (known != items.end() ? *known->second : defaultParent).InsertionParent();
        SendTreeItem* item = nullptr;
        // An allocation failure ends reading with OutOfMemory. Items already added stay in the
        // tree.
        try {
            item = &AppendItem(parent, kind, name, options);
        } catch (const std::bad_alloc&) {
            result.error = RecordError::OutOfMemory;
            break;
        }
        // Only consecutive repeats are skipped here. The sort and unique after the loop remove the
        // rest, so each group is sorted once.
        if (filled.empty() || filled.back() != &parent)
            filled.push_back(&parent);
        // A repeated id replaces the earlier entry, so later records naming it go under the newer
        // item.
        items[id] = item;
        // Advanced before the store is filled, so progress reports the offset just past this
        // record.
        at = p;
        if (kind == SendTreeKind::Message) {
            if (!item->object->Append(data, dataLength)) {
                result.error = RecordError::OutOfMemory;
                break;
            }
            if (progress && !progress->Step(Clamped(basePosition + at))) {
                result.error = RecordError::Cancelled;
                break;
            }
        }
    }
    if (result.ok())
        result.offset = at;
    std::sort(filled.begin(), filled.end());
    filled.erase(std::unique(filled.begin(), filled.end()), filled.end());
    for (SendTreeItem* parent : filled)
        SortChildren(*parent);
    return result;
}

std::string RecordErrorText(const RecordReadResult& result)
{
    // Offsets count from the start of the bytes given to ReadRecords. The cancel and memory texts
    // leave the offset out.
    const std::string where = " (record at byte " + std::to_string(result.offset) + ")";
    switch (result.error) {
    case RecordError::None:
        return {};
    case RecordError::BadKind:
        return "The data is damaged: an item of an unknown kind" + where + ".";
    case RecordError::CutShort:
        return "The data is damaged: an item claims more bytes than there are" + where + ".";
    case RecordError::NameTooLong:
        return "The data is damaged: an item name is longer than " + std::to_string(kMaxItemNameLength) +
               " characters" + where + ".";
    case RecordError::Cancelled:
        return workspace_texts::Cancelled();
    case RecordError::OutOfMemory:
        return LoadResString(kStrOutOfMemory);
    }
    return {};
}

}  // namespace analyzer
