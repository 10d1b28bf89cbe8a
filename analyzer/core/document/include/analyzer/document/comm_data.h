#pragma once
// CCommData: captured bytes, each with its attribute and, once any byte came
// with one, its timestamp; and the index of the display rows the views show.
// Used on the user-interface thread only.
#include <cstdint>
#include <span>
#include <vector>

#include "analyzer/common/data_attr.h"
#include "analyzer/document/growable_block.h"
#include "analyzer/document/store_options.h"
#include "analyzer/common/timestamp.h"

namespace analyzer {

class CCommData {
public:
    // A limited store refuses bytes beyond "Max document size".
    CCommData(bool limited, const StoreOptions& options);
    virtual ~CCommData();
    CCommData(const CCommData&) = delete;
    CCommData& operator=(const CCommData&) = delete;

    // Appending: rows are broken as the bytes arrive.
    bool AddByte(std::uint8_t byte, DataAttr attribute, std::uint32_t timeLow, std::uint32_t timeHigh);
    // A block with one attribute and one time: the first byte takes the
    // attribute, the rest take it without the colour and new-row marks.
    // Stops at the first refused byte; true when every byte was added.
    bool AddBytes(const std::uint8_t* bytes, DataAttr attribute, std::int32_t count, std::uint32_t timeLow,
                  std::uint32_t timeHigh);
    // Into an empty store: copies the bytes (a limited store up to its limit)
    // without rows or times, the caller rebuilds the rows. Into a non-empty
    // store: adds each byte with its own attribute and no time.
    bool LoadBytes(const std::uint8_t* bytes, const DataAttr* attributes, std::int32_t count);

    // Editing; each breaks again only the rows it touches and ignores the
    // document limit. Bytes keep their times when they move; inserted bytes
    // have none.
    bool InsertBytes(std::int32_t position, const std::uint8_t* bytes, DataAttr attribute, std::int32_t count);
    bool InsertBytesWithAttrs(std::int32_t position, const std::uint8_t* bytes, const DataAttr* attributes,
                              std::int32_t count);
    bool SetByte(std::int32_t index, std::uint8_t byte);
    // True when the range lay inside the store (count 0 deletes nothing).
    bool DeleteBytes(std::int32_t position, std::int32_t count);
    // Empties the store; capacity, times array and time zero stay.
    void RemoveAll();
    void SetTimeZero(std::int32_t index);
    void RebuildRows();
    // The row rules of the options, with the width of the view that shows
    // the store when the width is the automatic one; set by that view (0:
    // none yet, the options' width holds). Rows are not rebuilt here.
    RowRules GetRowRules() const;
    void SetViewWidth(int bytes) { viewWidth_ = bytes; }
    int ViewWidth() const { return viewWidth_; }

    // Reading. Reads outside the store answer false and leave the outputs.
    std::int32_t GetCount() const { return count_; }
    // The bytes and their attributes where they lie, for a reader that
    // takes them whole (a decoder run); valid until the store changes.
    std::span<const std::uint8_t> BytesView() const { return {data_.get(), static_cast<std::size_t>(count_)}; }
    std::span<const DataAttr> AttributesView() const
    {
        return {attributes_.get(), static_cast<std::size_t>(count_)};
    }
    // The most bytes the store takes: "Max document size" when it is
    // limited, else the largest count.
    std::int32_t Limit() const;
    bool GetByte(std::int32_t index, std::uint8_t& byte, DataAttr& attribute) const;
    bool CopyData(std::int32_t position, std::uint8_t* buffer, std::int32_t count) const;
    bool CopyDataAndAttrs(std::int32_t position, std::uint8_t* data, DataAttr* attributes,
                          std::int32_t count) const;
    std::int32_t GetRowCount() const { return rowCount_; }
    bool GetRowStart(std::int32_t row, std::int32_t& index) const;
    std::int32_t GetRowLength(std::int32_t row) const;
    bool GetByteInRow(std::int32_t row, std::int32_t column, std::uint8_t& byte, DataAttr& attribute) const;
    void FindRow(std::int32_t index, std::int32_t& row, std::int32_t& column) const;
    bool GetTime(std::int32_t index, Timestamp& time) const;
    // Whether the store keeps times: from its first timed byte on, also
    // after it has been emptied.
    bool HasTimes() const { return static_cast<bool>(times_); }
    // Makes the store keep times from now on, as its first timed byte
    // would; the bytes it holds get none. False when memory runs out.
    bool KeepTimes();
    bool GetRelativeTime(std::int32_t index, Timestamp& time) const;

    // Which bytes a search may match.
    enum SearchDirection { SEARCH_SENT = 0, SEARCH_RECEIVED = 1, SEARCH_BOTH = 2 };
    // Tests every start position 0 .. count - length once, beginning with
    // first and stepping down or up with wrap-around (a first outside the
    // positions wraps too); answers the first position where the bytes
    // equal the pattern and each matched byte is sent (SEARCH_SENT) or
    // received (SEARCH_RECEIVED), or -1.
    std::int32_t Search(const std::uint8_t* pattern, std::int32_t length, std::int32_t first, bool downwards,
                        int direction) const;

    // Room in the byte arrays, for those who watch the growth.
    std::int32_t GetCapacity() const { return capacity_; }

private:
    // How many more bytes an append may add.
    std::int32_t Room() const;
    bool Reserve(std::int64_t needed);
    bool ResizeArrays(std::int32_t capacity);
    bool CreateTimes();
    std::int32_t Store(const std::uint8_t* bytes, DataAttr first, DataAttr following, std::int32_t count,
                       std::int32_t room, Timestamp time);
    // Room for that many more row starts, where they go.
    std::int32_t* RoomForRows(std::int32_t rows);
    void GrowRows(std::int64_t needed);
    void StartRow(std::int32_t index);
    void BreakBeforeByte(std::int32_t index, DataAttr attribute, DataAttr& previous, int width);
    void BreakPlainRun(std::int32_t from, std::int32_t to, int width);
    void BreakRun(std::int32_t from, std::int32_t to, const RowRules& rules);
    static bool BreaksByCharacter(const RowRules& rules);
    std::int32_t RunEnd(std::int32_t from, std::int32_t to, DataAttr same) const;
    void BreakSpan(std::int32_t from, std::int32_t to, const RowRules& rules, DataAttr& previous);
    void RebuildRowsAfterEdit(std::int32_t position, std::int32_t newEnd, std::int32_t delta);
    std::int32_t SearchDown(const std::uint8_t* pattern, std::int32_t length, std::int32_t from, std::int32_t to,
                            int direction) const;
    std::int32_t SearchUp(const std::uint8_t* pattern, std::int32_t length, std::int32_t from, std::int32_t to,
                          int direction) const;
    bool DirectionMatches(std::int32_t position, std::int32_t length, int direction) const;
    bool Insert(std::int32_t position, const std::uint8_t* bytes, const DataAttr* attributes, DataAttr attribute,
                std::int32_t count);

    const StoreOptions* options_;
    int viewWidth_ = 0;
    // Start of each row, rowCount_ of them in room for rowCapacity_.
    GrowableArray<std::int32_t> rows_;
    std::int32_t rowCapacity_ = 0;
    DataAttr previousAttribute_ = 255;
    bool limited_;
    std::int32_t capacity_ = 0;
    GrowableArray<std::uint8_t> data_;
    GrowableArray<DataAttr> attributes_;
    GrowableArray<Timestamp> times_;
    Timestamp timeZero_ = 0;
    std::int32_t count_ = 0;
    std::int32_t rowCount_ = 0;
    std::int32_t currentRowLength_ = 0;
    // The old rows behind an edit while they are broken again.
    std::vector<std::int32_t> oldTail_;
};

}  // namespace analyzer
