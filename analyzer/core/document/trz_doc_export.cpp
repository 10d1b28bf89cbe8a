// The capture's text and RTF exports: one line per display row, the address
// of the row's first byte, then the bytes in the layout of "Data format".
//
//   text, hexadecimal:   0x000010=41 42 0D 0A
//   text, ASCII:         0x000010=AB??
//   text, both (B = 4):  0x000010=41 42 0D 0A   AB??
//   RTF, hexadecimal:    0x000010   41 42 0D 0A      (runs coloured by kind)
#include "analyzer/document/trz_doc.h"

#include "analyzer/common/data_format.h"
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/document/section_text_file.h"
#include "platform/mfc/dialogs.h"

#include <algorithm>
#include <vector>

namespace analyzer {
namespace {

constexpr int kStrCouldNotSaveFile = 250;
constexpr char kHexUpper[] = "0123456789ABCDEF";

ByteKind KindOf(DataAttr attribute)
{
    if ((attribute & ATTR_INFO) && !(attribute & ATTR_DIR_COLOUR))
        return ByteKind::Info;
    return (attribute & ATTR_SENT) ? ByteKind::Sent : ByteKind::Received;
}

// The character of a byte in the ASCII columns: printable ASCII as itself,
// anything else as "?", so no byte breaks or ends the line.
char Printable(std::uint8_t byte)
{
    return byte < 32 || byte >= 128 ? '?' : static_cast<char>(byte);
}

// The address column. Six hexadecimal or eight decimal digits, as the
// views show them; a capture whose last row starts beyond that gets as
// many digits as it needs on every row, and the columns behind move right
// by the same amount, so no address runs into the bytes.
class AddressColumn {
public:
    AddressColumn(bool hexadecimal, std::int32_t lastAddress) : hexadecimal_(hexadecimal)
    {
        const int base = hexadecimal ? 16 : 10;
        int digits = 1;
        for (auto rest = static_cast<std::uint32_t>(std::max(lastAddress, 0)) / base; rest; rest /= base)
            ++digits;
        digits_ = std::max(digits, hexadecimal ? 6 : 8);
        extra_ = digits_ - (hexadecimal ? 6 : 8);
    }

    // Columns added in front of the bytes.
    int Extra() const { return extra_; }

    // Writes "0x" and the hexadecimal digits, or the decimal digits, and
    // then the terminator; returns the characters written.
    int Put(char* at, std::int32_t address, char terminator) const
    {
        auto value = static_cast<std::uint32_t>(address);
        int length = 0;
        if (hexadecimal_) {
            at[length++] = '0';
            at[length++] = 'x';
        }
        const int base = hexadecimal_ ? 16 : 10;
        for (int i = digits_ - 1; i >= 0; --i) {
            at[length + i] = kHexUpper[value % base];
            value /= base;
        }
        length += digits_;
        at[length++] = terminator;
        return length;
    }

private:
    bool hexadecimal_;
    int digits_ = 6;
    int extra_ = 0;
};

// The bytes and attributes of one row.
struct RowReader {
    const CCommData& store;
    std::vector<std::uint8_t> bytes;
    std::vector<DataAttr> attributes;

    // False when the row has no start or its bytes cannot be read.
    bool Read(std::int32_t row, std::int32_t& start, std::int32_t& length)
    {
        if (!store.GetRowStart(row, start))
            return false;
        length = store.GetRowLength(row);
        if (bytes.size() < static_cast<std::size_t>(length)) {
            bytes.resize(static_cast<std::size_t>(length));
            attributes.resize(static_cast<std::size_t>(length));
        }
        return store.CopyDataAndAttrs(start, bytes.data(), attributes.data(), length);
    }
};

std::int32_t LastRowStart(const CCommData& store)
{
    std::int32_t start = 0;
    store.GetRowStart(store.GetRowCount() - 1, start);
    return start;
}

}  // namespace

bool CTrzDoc::ExportText(const std::string& path, const ExportSettings& settings, const TextExportHeader& header)
{
    CSectionTextFile file;
    platform::Status status = file.Open(path, false);
    if (status.ok()) {
        file.WriteSection(header.description);
        file.WriteSection(header.version);
        file.WriteSection(header.dataFormatText);
        file.WriteSection(std::to_string(settings.bytesPerRow));
        file.WriteLine("");

        const int format = settings.dataFormat;
        const AddressColumn address(settings.addressFormat == 0, LastRowStart(*store_));
        const int first = 9 + address.Extra();
        RowReader reader{*store_, {}, {}};
        std::string line;
        for (std::int32_t row = 0; row < store_->GetRowCount(); ++row) {
            std::int32_t start = 0;
            std::int32_t n = 0;
            if (!reader.Read(row, start, n))
                break;
            const int width = std::max(settings.bytesPerRow, n);
            const std::size_t lineWidth = format == FORMAT_HEX     ? first + 3 * n
                                          : format == FORMAT_ASCII ? first + n
                                                                   : first + 2 + 4 * width;
            line.assign(lineWidth, ' ');
            address.Put(line.data(), start, '=');
            for (std::int32_t i = 0; i < n; ++i) {
                const std::uint8_t byte = reader.bytes[static_cast<std::size_t>(i)];
                if (format == FORMAT_ASCII) {
                    line[static_cast<std::size_t>(first + i)] = Printable(byte);
                    continue;
                }
                ByteToHexText(&line[static_cast<std::size_t>(first + 3 * i)], byte);
                if (format == FORMAT_HEX_ASCII)
                    line[static_cast<std::size_t>(first + 2 + 3 * width + i)] = Printable(byte);
            }
            file.WriteLine(line);
        }
        status = file.Close();
    }
    if (!status.ok()) {
        platform::mfc::AfxMessageBox(LoadResString(kStrCouldNotSaveFile) + " \"" + path + "\"\n" +
                                         SystemErrorText(static_cast<std::uint32_t>(status.systemError())),
                                     platform::mfc::MB_ICONERROR);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CTrzDoc::ExportRtf(const std::string& path, const ExportSettings& settings, const RtfFont& font,
                        const std::array<std::uint32_t, 3>& colours)
{
    progress_.Start(static_cast<std::uint32_t>(store_->GetCount()));
    CRtfFile file(font, colours);
    file.Open(path);

    const int format = settings.dataFormat;
    const AddressColumn address(settings.addressFormat == 0, LastRowStart(*store_));
    const int first = 9 + address.Extra();
    RowReader reader{*store_, {}, {}};
    // Rows of the full width, each with a few colour switches.
    file.Reserve(static_cast<std::size_t>(store_->GetRowCount()) *
                 (static_cast<std::size_t>(first + 2 + 4 * std::max(settings.bytesPerRow, 0)) + 24));
    std::string line;
    std::vector<ByteKind> kinds;
    for (std::int32_t row = 0; row < store_->GetRowCount(); ++row) {
        std::int32_t start = 0;
        std::int32_t n = 0;
        const bool exists = reader.Read(row, start, n);
        const int width = std::max(settings.bytesPerRow, exists ? n : 0);
        const std::size_t lineWidth = format == FORMAT_HEX     ? first + 3 * width
                                      : format == FORMAT_ASCII ? first + 1 + width
                                                               : first + 2 + 4 * width;
        line.assign(lineWidth, ' ');
        kinds.assign(lineWidth, ByteKind::Info);
        progress_.Step(static_cast<std::uint32_t>(start));
        if (exists || row == 0) {
            // The address and two blanks; the second blank is the first
            // byte's leading blank in the hexadecimal columns.
            address.Put(line.data(), exists ? start : 0, ' ');
            for (std::int32_t i = 0; exists && i < n; ++i) {
                const std::uint8_t byte = reader.bytes[static_cast<std::size_t>(i)];
                const ByteKind kind = KindOf(reader.attributes[static_cast<std::size_t>(i)]);
                if (format == FORMAT_HEX || format == FORMAT_HEX_ASCII) {
                    const auto at = static_cast<std::size_t>(first + 3 * i);
                    ByteToHexText(&line[at + 1], byte);
                    std::fill_n(kinds.begin() + static_cast<std::ptrdiff_t>(at), 3, kind);
                }
                if (format == FORMAT_ASCII || format == FORMAT_HEX_ASCII) {
                    const auto at = static_cast<std::size_t>(format == FORMAT_ASCII ? first + 1 + i
                                                                                    : first + 2 + 3 * width + i);
                    line[at] = static_cast<char>(byte);
                    kinds[at] = kind;
                }
            }
        }
        for (std::size_t from = 0; from < lineWidth;) {
            std::size_t to = from + 1;
            while (to < lineWidth && kinds[to] == kinds[from])
                ++to;
            file.WriteRun(kinds[from], std::string_view(line).substr(from, to - from));
            from = to;
        }
        file.EndLine();
    }
    const platform::Status status = file.Close();
    progress_.End();
    if (!status.ok()) {
        platform::mfc::AfxMessageBox(
            SystemErrorText(static_cast<std::uint32_t>(status.systemError())) + "\n" + path,
            platform::mfc::MB_ICONERROR);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

}  // namespace analyzer
