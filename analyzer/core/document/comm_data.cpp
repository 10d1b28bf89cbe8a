#include "analyzer/document/comm_data.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string.h>
#include <limits>
#include <new>

namespace analyzer {
namespace {

constexpr std::int32_t kInitialCapacity = 100;
constexpr std::int32_t kInitialRowCapacity = 10;

// Every array grows by doubling, so appending stays amortised constant time
// however large a capture becomes. Room that is never written costs no
// memory: the system hands out pages as they are first touched.
std::int64_t NextCapacity(std::int64_t capacity)
{
    return capacity * 2;
}

// Writes one time into n slots with 64-byte stores: a captured byte costs
// eight bytes of times, more than its data and attribute together.
void FillTimes(Timestamp* out, std::int32_t n, Timestamp time)
{
    Timestamp pattern[8];
    std::fill_n(pattern, 8, time);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        std::memcpy(out + i, pattern, sizeof pattern);
    for (; i < n; ++i)
        out[i] = time;
}

}  // namespace

CCommData::CCommData(bool limited, const StoreOptions& options)
    : options_(&options), limited_(limited)
{
    if (!rows_.Grow(kInitialRowCapacity) || !ResizeArrays(kInitialCapacity))
        throw std::bad_alloc();
    rowCapacity_ = kInitialRowCapacity;
    StartRow(0);
}

CCommData::~CCommData() = default;

inline std::int32_t CCommData::Room() const
{
    const std::int32_t limit =
        limited_ ? std::max<std::int32_t>(0, options_->GetMaxDocumentSize()) : std::numeric_limits<std::int32_t>::max();
    return std::max(0, limit - count_);
}

// Grows every byte-indexed array together, so the times array always has
// room for the whole capacity.
bool CCommData::ResizeArrays(std::int32_t capacity)
{
    if (!data_.Grow(capacity) || !attributes_.Grow(capacity) || (times_ && !times_.Grow(capacity)))
        return false;
    capacity_ = capacity;
    return true;
}

bool CCommData::Reserve(std::int64_t needed)
{
    if (needed <= capacity_)
        return true;
    std::int64_t capacity = capacity_;
    while (capacity < needed)
        capacity = NextCapacity(capacity);
    if (capacity > std::numeric_limits<std::int32_t>::max()) {
        if (needed > std::numeric_limits<std::int32_t>::max())
            return false;
        capacity = std::numeric_limits<std::int32_t>::max();
    }
    return ResizeArrays(static_cast<std::int32_t>(capacity));
}

bool CCommData::CreateTimes()
{
    return times_.GrowZeroed(capacity_);
}

bool CCommData::KeepTimes()
{
    return times_ || CreateTimes();
}

// Stores a block with one time, the first byte with its attribute and the
// rest with following; the caller breaks the rows. Returns how many bytes
// were stored: all of them, or as many as the room allows, or none when
// memory runs out.
std::int32_t CCommData::Store(const std::uint8_t* bytes, DataAttr first, DataAttr following, std::int32_t count,
                              std::int32_t room, Timestamp time)
{
    count = std::min(count, room);
    if (count <= 0 || !Reserve(static_cast<std::int64_t>(count_) + count))
        return 0;
    if (time != 0 && !times_ && !CreateTimes())
        return 0;
    // A slow line hands over a byte at a time: no calls for those.
    if (count == 1) {
        data_[count_] = bytes[0];
        attributes_[count_] = first;
        if (times_)
            times_[count_] = time;
    } else {
        std::memcpy(data_.get() + count_, bytes, static_cast<std::size_t>(count));
        attributes_[count_] = first;
        std::memset(attributes_.get() + count_ + 1, following, static_cast<std::size_t>(count - 1));
        if (times_)
            FillTimes(times_.get() + count_, count, time);
    }
    if (time != 0 && timeZero_ == 0)
        timeZero_ = time;
    count_ += count;
    return count;
}

void CCommData::GrowRows(std::int64_t needed)
{
    std::int64_t capacity = rowCapacity_;
    while (capacity < needed)
        capacity = NextCapacity(capacity);
    capacity = std::min<std::int64_t>(capacity, std::numeric_limits<std::int32_t>::max());
    if (capacity < needed || !rows_.Grow(capacity))
        throw std::bad_alloc();
    rowCapacity_ = static_cast<std::int32_t>(capacity);
}

inline std::int32_t* CCommData::RoomForRows(std::int32_t rows)
{
    const std::int64_t needed = static_cast<std::int64_t>(rowCount_) + rows;
    if (needed > rowCapacity_)
        GrowRows(needed);
    return rows_.get() + rowCount_;
}

// Two rules that break before one byte (a full row and a change of
// direction or a break character) start one row there, not an empty row
// followed by the byte's.
void CCommData::StartRow(std::int32_t index)
{
    currentRowLength_ = 0;
    if (rowCount_ > 0 && rows_[rowCount_ - 1] == index)
        return;
    *RoomForRows(1) = index;
    ++rowCount_;
}

// Applies the width and the direction rule to the byte at index, with the
// direction of the row so far in previous, and counts the byte in its row.
void CCommData::BreakBeforeByte(std::int32_t index, DataAttr attribute, DataAttr& previous, int width)
{
    if (width > 0 && currentRowLength_ >= width)
        StartRow(index);
    if (previous == 255)
        previous = attribute;
    if ((attribute & 0x03) != (previous & 0x03) || (attribute & ATTR_NEW_ROW)) {
        if (index > 0)
            StartRow(index);
        previous = attribute;
    }
    ++currentRowLength_;
}

// Breaks the rows of stored bytes [from, to) by width alone.
void CCommData::BreakPlainRun(std::int32_t from, std::int32_t to, int width)
{
    if (width <= 0) {
        currentRowLength_ += to - from;
        return;
    }
    std::int32_t i = from;
    // Fill the current row first. A row left longer than a narrower width
    // counts as full and ends at the next byte.
    if (currentRowLength_ < width) {
        const std::int32_t take = std::min(to - i, width - currentRowLength_);
        currentRowLength_ += take;
        i += take;
    }
    if (i == to)
        return;
    // Then whole rows every width bytes, the last one possibly partial.
    const std::int32_t rows = (to - i - 1) / width + 1;
    std::int32_t* starts = RoomForRows(rows);
    for (std::int32_t r = 0; r < rows; ++r)
        starts[r] = i + r * width;
    rowCount_ += rows;
    currentRowLength_ = to - starts[rows - 1];
}

// Breaks the rows of stored bytes [from, to) by width and by the break
// character; the direction rule is the caller's.
void CCommData::BreakRun(std::int32_t from, std::int32_t to, const RowRules& rules)
{
    const bool byCharacter = BreaksByCharacter(rules);
    for (std::int32_t i = from; i < to;) {
        std::int32_t stop = to;
        if (byCharacter) {
            const void* hit = std::memchr(data_.get() + i, rules.character, static_cast<std::size_t>(to - i));
            if (hit)
                stop = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - data_.get());
        }
        BreakPlainRun(i, stop, rules.width);
        i = stop;
        if (i == to)
            break;
        // data_[i] is the break character.
        if (rules.width > 0 && currentRowLength_ >= rules.width)
            StartRow(i);
        if (rules.breakMode == BREAK_BEFORE_CHARACTER && i > 0)
            StartRow(i);
        ++currentRowLength_;
        if (rules.breakMode == BREAK_AFTER_CHARACTER)
            StartRow(i + 1);
        ++i;
    }
}

bool CCommData::AddByte(std::uint8_t byte, DataAttr attribute, std::uint32_t timeLow, std::uint32_t timeHigh)
{
    return AddBytes(&byte, attribute, 1, timeLow, timeHigh);
}

bool CCommData::AddBytes(const std::uint8_t* bytes, DataAttr attribute, std::int32_t count, std::uint32_t timeLow,
                         std::uint32_t timeHigh)
{
    if (count < 1)
        return true;
    const std::int32_t room = Room();
    if (room == 0)
        return false;
    const RowRules rules = GetRowRules();
    const Timestamp time = TimestampFromHalves(timeLow, timeHigh);
    const DataAttr following = attribute & kFollowingByteMask;
    const std::int32_t from = count_;
    const std::int32_t added = Store(bytes, attribute, following, count, room, time);
    if (rules.breakMode != BREAK_DIRECTION_CHANGE) {
        BreakRun(from, from + added, rules);
        return added == count;
    }
    // The direction rule looks at the block's first byte only: the rest
    // shares its direction and has no new-row mark, so only the width
    // breaks rows inside the block.
    if (added == 0)
        return false;
    BreakBeforeByte(from, attribute, previousAttribute_, rules.width);
    if (added > 1) {
        // 255 is also "no direction yet": a first byte of 0xFF leaves it
        // so, and the next byte then becomes the direction.
        if (previousAttribute_ == 255)
            previousAttribute_ = following;
        BreakPlainRun(from + 1, from + added, rules.width);
    }
    return added == count;
}

std::int32_t CCommData::Limit() const
{
    return limited_ ? std::max<std::int32_t>(0, options_->GetMaxDocumentSize()) : INT32_MAX;
}

bool CCommData::LoadBytes(const std::uint8_t* bytes, const DataAttr* attributes, std::int32_t count)
{
    if (count < 1)
        return true;
    if (count_ > 0) {
        for (std::int32_t i = 0; i < count; ++i)
            AddByte(bytes[i], attributes[i], 0, 0);
        return true;
    }
    std::int32_t n = count;
    if (limited_)
        n = std::min(n, std::max<std::int32_t>(0, options_->GetMaxDocumentSize()));
    if (n == 0)
        return true;
    if (n > capacity_ && !ResizeArrays(n))
        return false;
    std::memcpy(data_.get(), bytes, static_cast<std::size_t>(n));
    std::memcpy(attributes_.get(), attributes, static_cast<std::size_t>(n));
    // Loaded bytes have no time; clear what a former content left there.
    if (times_)
        std::fill_n(times_.get(), n, Timestamp{0});
    count_ = n;
    return true;
}

bool CCommData::Insert(std::int32_t position, const std::uint8_t* bytes, const DataAttr* attributes,
                       DataAttr attribute, std::int32_t count)
{
    if (position < 0 || position > count_ || count < 0)
        return false;
    if (count == 0)
        return true;
    if (!Reserve(static_cast<std::int64_t>(count_) + count))
        return false;
    const auto tail = static_cast<std::size_t>(count_ - position);
    const auto n = static_cast<std::size_t>(count);
    std::memmove(data_.get() + position + count, data_.get() + position, tail);
    std::memmove(attributes_.get() + position + count, attributes_.get() + position, tail);
    std::memcpy(data_.get() + position, bytes, n);
    if (attributes)
        std::memcpy(attributes_.get() + position, attributes, n);
    else
        std::memset(attributes_.get() + position, attribute, n);
    if (times_) {
        std::memmove(times_.get() + position + count, times_.get() + position, tail * sizeof(Timestamp));
        std::fill_n(times_.get() + position, count, Timestamp{0});
    }
    count_ += count;
    RebuildRowsAfterEdit(position, position + count, count);
    return true;
}

bool CCommData::InsertBytes(std::int32_t position, const std::uint8_t* bytes, DataAttr attribute, std::int32_t count)
{
    return Insert(position, bytes, nullptr, attribute, count);
}

bool CCommData::InsertBytesWithAttrs(std::int32_t position, const std::uint8_t* bytes, const DataAttr* attributes,
                                     std::int32_t count)
{
    return Insert(position, bytes, attributes, 0, count);
}

bool CCommData::SetByte(std::int32_t index, std::uint8_t byte)
{
    if (index < 0 || index >= count_)
        return false;
    data_[index] = byte;
    // Only the break character looks at the bytes themselves.
    if (BreaksByCharacter(GetRowRules()))
        RebuildRowsAfterEdit(index, index + 1, 0);
    return true;
}

bool CCommData::DeleteBytes(std::int32_t position, std::int32_t count)
{
    if (position < 0 || count < 0 || static_cast<std::int64_t>(position) + count > count_)
        return false;
    if (count == 0)
        return true;
    const auto tail = static_cast<std::size_t>(count_ - position - count);
    std::memmove(data_.get() + position, data_.get() + position + count, tail);
    std::memmove(attributes_.get() + position, attributes_.get() + position + count, tail);
    if (times_)
        std::memmove(times_.get() + position, times_.get() + position + count, tail * sizeof(Timestamp));
    count_ -= count;
    RebuildRowsAfterEdit(position, position, -count);
    return true;
}

void CCommData::RemoveAll()
{
    count_ = 0;
    rowCount_ = 0;
    StartRow(0);
    previousAttribute_ = 255;
    currentRowLength_ = 0;
}

void CCommData::SetTimeZero(std::int32_t index)
{
    if (times_ && index >= 0 && index < count_)
        timeZero_ = times_[index];
}

RowRules CCommData::GetRowRules() const
{
    RowRules rules = options_->GetRowRules();
    if (rules.automatic && viewWidth_ > 0)
        rules.width = viewWidth_;
    return rules;
}

void CCommData::RebuildRows()
{
    const RowRules rules = GetRowRules();
    rowCount_ = 0;
    if (rules.width > 0)
        RoomForRows(count_ / rules.width + 1);
    StartRow(0);
    DataAttr previous = 255;
    BreakSpan(0, count_, rules, previous);
    // Later appends go on from where the rebuilt rows end.
    if (rules.breakMode == BREAK_DIRECTION_CHANGE)
        previousAttribute_ = previous;
}

bool CCommData::BreaksByCharacter(const RowRules& rules)
{
    return (rules.breakMode == BREAK_AFTER_CHARACTER || rules.breakMode == BREAK_BEFORE_CHARACTER)
           && rules.character >= 0 && rules.character <= 255;
}

// The end of the run of bytes from `from` (before `to`) whose direction is
// `same` and that carry no new-row mark. Eight attributes at a time: a
// capture that runs long in one direction is read at memory speed.
std::int32_t CCommData::RunEnd(std::int32_t from, std::int32_t to, DataAttr same) const
{
    constexpr std::uint64_t kEvery = 0x0101010101010101ULL;
    constexpr std::uint64_t kMask = kEvery * (0x03 | ATTR_NEW_ROW);
    const std::uint64_t want = kEvery * same;
    const DataAttr* attributes = attributes_.get();
    std::int32_t end = from;
    for (; end + 8 <= to; end += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, attributes + end, 8);
        if ((eight & kMask) != want)
            break;
    }
    while (end < to && (attributes[end] & (0x03 | ATTR_NEW_ROW)) == same)
        ++end;
    return end;
}

// Breaks the rows of stored bytes [from, to) under every rule, going on
// from the rows so far; previous is the direction state of the direction
// rule.
void CCommData::BreakSpan(std::int32_t from, std::int32_t to, const RowRules& rules, DataAttr& previous)
{
    if (rules.breakMode != BREAK_DIRECTION_CHANGE) {
        BreakRun(from, to, rules);
        return;
    }
    for (std::int32_t i = from; i < to;) {
        BreakBeforeByte(i, attributes_[i], previous, rules.width);
        ++i;
        if (previous == 255)
            continue;
        // The bytes up to the next change of direction or new-row mark break
        // by width alone.
        const DataAttr same = previous & 0x03;
        std::int32_t end = RunEnd(i, to, same);
        BreakPlainRun(i, end, rules.width);
        i = end;
    }
}

// An edit changed the bytes [position, newEnd); every byte from newEnd on
// is the byte that stood delta places earlier. The rows are broken again
// from the row before the edit only, until the breaking falls back into
// step with the old rows; the old rows after that point move by delta.
//
// What the breaking carries from byte to byte is the length of the row so
// far and, for the direction rule, the attribute of the byte before (the
// direction state follows from it), so it is in step again at the first
// old row start behind the edit where both row lengths agree.
void CCommData::RebuildRowsAfterEdit(std::int32_t position, std::int32_t newEnd, std::int32_t delta)
{
    const RowRules rules = GetRowRules();
    const bool byCharacter = BreaksByCharacter(rules);
    const bool direction = rules.breakMode == BREAK_DIRECTION_CHANGE;
    const std::int32_t oldRows = rowCount_;

    // Restart at the row that holds the byte before the edit.
    std::int32_t restart = 0;
    std::int32_t keep = 0;
    if (position > 0) {
        std::int32_t row = 0;
        std::int32_t column = 0;
        FindRow(position - 1, row, column);
        restart = rows_[row];
        keep = static_cast<std::int32_t>(std::lower_bound(rows_.get(), rows_.get() + oldRows, restart) - rows_.get());
        // A break after the character opened the restart row at the byte
        // before: that row is already there.
        if (restart > 0 && rules.breakMode == BREAK_AFTER_CHARACTER && byCharacter
            && data_[restart - 1] == rules.character)
            ++keep;
    }
    oldTail_.assign(rows_.get() + keep, rows_.get() + oldRows);

    DataAttr previous = 255;
    if (restart == 0) {
        rowCount_ = 0;
        StartRow(0);
    } else {
        rowCount_ = keep;
        currentRowLength_ = restart - rows_[keep - 1];
        previous = attributes_[restart - 1];
    }

    // Without a rule that reads the bytes, rows follow from the count alone
    // and never fall back into step when the count moved.
    std::int32_t done = restart;
    if (direction || byCharacter) {
        const std::int32_t tail = static_cast<std::int32_t>(oldTail_.size());
        // The first old row start whose byte before is behind the edit.
        const std::int64_t firstOld = static_cast<std::int64_t>(newEnd) + 1 - delta;
        std::int32_t t = static_cast<std::int32_t>(
            std::lower_bound(oldTail_.begin(), oldTail_.end(), firstOld) - oldTail_.begin());
        for (; t < tail; ++t) {
            const std::int32_t oldStart = oldTail_[static_cast<std::size_t>(t)];
            const std::int32_t before = t > 0 ? oldTail_[static_cast<std::size_t>(t - 1)] : rows_[keep - 1];
            // A row that the width alone began cannot bring the breaking
            // back into step: behind an edit that moved the bytes, the width
            // breaks the new rows elsewhere until a direction change or a
            // break character sets both alike.
            if (oldStart - before == rules.width)
                continue;
            const std::int32_t q = oldStart + delta;
            BreakSpan(done, q, rules, previous);
            done = q;
            std::int32_t from = -1;
            if (rules.breakMode == BREAK_AFTER_CHARACTER && data_[q - 1] == rules.character) {
                // Both opened a row at q on the byte before.
                from = t + 1;
            } else if (q - rows_[rowCount_ - 1] == oldStart - before) {
                from = t;
            }
            if (from < 0)
                continue;
            const std::int32_t moved = tail - from;
            std::int32_t* out = RoomForRows(moved);
            const std::int32_t* in = oldTail_.data() + from;
            for (std::int32_t k = 0; k < moved; ++k)
                out[k] = in[k] + delta;
            rowCount_ += moved;
            done = count_;
            break;
        }
    }
    BreakSpan(done, count_, rules, previous);
    currentRowLength_ = count_ - rows_[rowCount_ - 1];
    if (direction)
        previousAttribute_ = count_ > 0 ? attributes_[count_ - 1] : 255;
}

bool CCommData::GetByte(std::int32_t index, std::uint8_t& byte, DataAttr& attribute) const
{
    if (index < 0 || index >= count_)
        return false;
    byte = data_[index];
    attribute = attributes_[index];
    return true;
}

bool CCommData::CopyData(std::int32_t position, std::uint8_t* buffer, std::int32_t count) const
{
    if (position < 0 || count < 0 || static_cast<std::int64_t>(position) + count > count_)
        return false;
    if (count > 0)
        std::memcpy(buffer, data_.get() + position, static_cast<std::size_t>(count));
    return true;
}

bool CCommData::CopyDataAndAttrs(std::int32_t position, std::uint8_t* data, DataAttr* attributes,
                                 std::int32_t count) const
{
    if (!CopyData(position, data, count))
        return false;
    if (count > 0)
        std::memcpy(attributes, attributes_.get() + position, static_cast<std::size_t>(count));
    return true;
}

bool CCommData::GetRowStart(std::int32_t row, std::int32_t& index) const
{
    if (row < 0 || row >= GetRowCount())
        return false;
    index = rows_[row];
    return true;
}

std::int32_t CCommData::GetRowLength(std::int32_t row) const
{
    if (row < 0 || row >= GetRowCount())
        return 0;
    const std::int32_t start = rows_[row];
    const std::int32_t end = row + 1 < rowCount_ ? rows_[row + 1] : count_;
    return end - start;
}

bool CCommData::GetByteInRow(std::int32_t row, std::int32_t column, std::uint8_t& byte, DataAttr& attribute) const
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetRowLength(row))
        return false;
    return GetByte(rows_[row] + column, byte, attribute);
}

void CCommData::FindRow(std::int32_t index, std::int32_t& row, std::int32_t& column) const
{
    const std::int32_t* begin = rows_.get();
    const std::int32_t* after = std::upper_bound(begin, begin + rowCount_, index);
    if (after == begin)
        return;
    row = static_cast<std::int32_t>(after - begin - 1);
    column = index - *(after - 1);
}

bool CCommData::GetTime(std::int32_t index, Timestamp& time) const
{
    time = 0;
    if (!times_ || index < 0 || index >= count_)
        return false;
    time = times_[index];
    return true;
}

bool CCommData::GetRelativeTime(std::int32_t index, Timestamp& time) const
{
    if (!GetTime(index, time))
        return false;
    time -= timeZero_;
    return true;
}

bool CCommData::DirectionMatches(std::int32_t position, std::int32_t length, int direction) const
{
    if (direction != SEARCH_SENT && direction != SEARCH_RECEIVED)
        return true;
    const DataAttr want = direction == SEARCH_SENT ? ATTR_SENT : 0;
    const DataAttr* attributes = attributes_.get() + position;
    for (std::int32_t j = 0; j < length; ++j)
        if ((attributes[j] & ATTR_SENT) != want)
            return false;
    return true;
}

// Start positions from .. to, upwards in the store.
std::int32_t CCommData::SearchDown(const std::uint8_t* pattern, std::int32_t length, std::int32_t from,
                                   std::int32_t to, int direction) const
{
    const std::uint8_t* data = data_.get();
    while (from <= to) {
        const auto span = static_cast<std::size_t>(to - from) + static_cast<std::size_t>(length);
        const void* hit = memmem(data + from, span, pattern, static_cast<std::size_t>(length));
        if (!hit)
            return -1;
        const auto position = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - data);
        if (DirectionMatches(position, length, direction))
            return position;
        from = position + 1;
    }
    return -1;
}

// Start positions from .. to, from >= to, downwards in the store.
std::int32_t CCommData::SearchUp(const std::uint8_t* pattern, std::int32_t length, std::int32_t from,
                                 std::int32_t to, int direction) const
{
    const std::uint8_t* data = data_.get();
    const auto rest = static_cast<std::size_t>(length - 1);
    while (from >= to) {
        const void* hit = memrchr(data + to, pattern[0], static_cast<std::size_t>(from - to) + 1);
        if (!hit)
            return -1;
        const auto position = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - data);
        if (std::memcmp(data + position + 1, pattern + 1, rest) == 0 && DirectionMatches(position, length, direction))
            return position;
        from = position - 1;
    }
    return -1;
}

std::int32_t CCommData::Search(const std::uint8_t* pattern, std::int32_t length, std::int32_t first,
                               bool downwards, int direction) const
{
    if (length <= 0 || length > count_)
        return -1;
    const std::int32_t last = count_ - length;
    if (first < 0)
        first = last;
    else if (first > last)
        first = 0;
    if (downwards) {
        const std::int32_t found = SearchDown(pattern, length, first, last, direction);
        return found >= 0 || first == 0 ? found : SearchDown(pattern, length, 0, first - 1, direction);
    }
    const std::int32_t found = SearchUp(pattern, length, first, 0, direction);
    return found >= 0 || first == last ? found : SearchUp(pattern, length, last, first + 1, direction);
}

}  // namespace analyzer
