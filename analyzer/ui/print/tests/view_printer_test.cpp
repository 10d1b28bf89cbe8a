// Printing a capture: the page geometry, the header, the row texts and what
// gets cut, and a whole job printed to PDF and read back with pdftotext.
#include "analyzer/ui/print/view_printer.h"

#include "analyzer/document/comm_data.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/command_output.h"
#include "testing/scoped_env.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace analyzer {
namespace {

// Rows break at a fixed width, so a test knows which bytes each row holds.
struct FixedRows : StoreOptions {
    // Capture sets this before it adds any byte, so every row it builds has this many bytes.
    int width = 16;
    RowRules GetRowRules() const override { return {width, BREAK_NO, 13}; }
    std::int32_t GetMaxDocumentSize() const override { return 100000000; }
};

struct Capture {
    FixedRows rules;
    // Declared after rules because members are built in declaration order, and the store is given
    // rules when it is constructed.
    CCommData store{false, rules};
    explicit Capture(int bytes, int width = 16)
    {
        rules.width = width;
        // Each byte's value is its index, wrapping past 255 through the cast; the attribute is
        // 0x01 for even and 0x02 for odd positions.
        for (int i = 0; i < bytes; ++i)
            store.AddByte(static_cast<std::uint8_t>(i), i % 2 ? 0x02 : 0x01, 0, 0);
    }
};

TEST(PrintMetrics, PageGeometry)
{
    struct Case {
        const char* name;
        int pageWidth, pageHeight, lineHeight, cellWidth;
        int left, right, printable, characters, rows;
    } cases[] = {
        {"600 dpi letter", 4800, 6600, 100, 50, 720, 144, 3936, 78, 59},
        {"exactly eight lines", 1000, 800, 100, 10, 150, 30, 820, 82, 1},
        {"shorter than the header", 1000, 300, 100, 10, 150, 30, 820, 82, 1},
        {"font taller than the page", 1000, 50, 400, 10, 150, 30, 820, 82, 1},
        {"no font height", 1000, 800, 0, 0, 150, 30, 820, 820, 793},
        {"no paper at all", 0, 0, 10, 5, 0, 0, 0, 0, 1},
    };
    // Worked case for 600 dpi letter: left 0.15*4800 = 720, right 0.03*4800 = 144, printable 3936,
    // 3936/50 = 78 characters, and (6600 - 7*100)/100 = 59 rows. A zero font height is clamped to
    // 1, giving 793 rows; pages too short for the header are clamped to 1 row.
    for (const Case& c : cases) {
        const PrintMetrics m = ComputePrintMetrics(c.pageWidth, c.pageHeight, c.lineHeight, c.cellWidth);
        EXPECT_EQ(m.leftMargin, c.left) << c.name;
        EXPECT_EQ(m.rightMargin, c.right) << c.name;
        EXPECT_EQ(m.printableWidth, c.printable) << c.name;
        EXPECT_EQ(m.charactersPerLine, c.characters) << c.name;
        EXPECT_EQ(m.rowsPerPage, c.rows) << c.name;
    }
}

TEST(PrintMetrics, PageCount)
{
    struct Case {
        std::int64_t rows;
        int rowsPerPage;
        int pages;
    } cases[] = {{0, 60, 1}, {1, 60, 1}, {60, 60, 1}, {61, 60, 2}, {100, 60, 2}, {100, 0, 100}, {5, -3, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(PrintPageCount(c.rows, c.rowsPerPage), c.pages) << c.rows << " rows, " << c.rowsPerPage;
}

TEST(PrintHeader, PathTitleAndPadding)
{
    // path68 is exactly at the 68-character limit and is printed; path69 is one over and gives way
    // to the title. With only 10 characters per line, neither gets any padding.
    const std::string path68 = "/" + std::string(67, 'p');
    const std::string path69 = "/" + std::string(68, 'p');
    struct Case {
        const char* name;
        std::string path;
        int characters;
        QString expected;
    } cases[] = {
        {"short path, padded", "/a.hex", 20, "/a.hex        Page 3"},
        {"no path: the title", "", 20, "Capture1      Page 3"},
        {"68 characters: the path", path68, 10, QString::fromStdString(path68) + "Page 3"},
        {"69 characters: the title", path69, 10, "Capture1Page 3"},
        {"exactly the line", "/abcdefghijklm", 20, "/abcdefghijklmPage 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintHeaderText(c.path, "Capture1", c.characters, 3), c.expected) << c.name;
}

// Begins a job on a page wide enough for `characters` cells.
CViewPrinter Begin(PrintSource source, int characters)
{
    CViewPrinter printer(std::move(source));
    // The first call only learns the cell width at 72 dpi; the page width is then chosen so that
    // its printable 82% holds the wanted number of cells, with +81 rounding the division up.
    printer.BeginPrinting(72, 100, 1000);
    const int cell = printer.Metrics().cellWidth;
    // The printable width is 82% of the page.
    const int pageWidth = (characters * cell * 100 + 81) / 82;
    // This replaces the metrics from the first call, keeping the same height.
    printer.BeginPrinting(72, pageWidth, 1000);
    return printer;
}

TEST(PrintRow, CellsPerFormat)
{
    // 20 bytes at 4 per row make rows 0 to 4, so row 9 is past the end. Row 1 starts at address 4
    // and holds bytes 4 to 7, with byte 5 replaced by 'A' (0x41).
    Capture capture(20, 4);
    capture.store.SetByte(5, 'A');
    struct Case {
        const char* name;
        int format;
        bool hexAddresses;
        std::int32_t row;
        QString expected;
    } cases[] = {
        {"hexadecimal", 0, true, 1, "0x000004  04 41 06 07"},
        {"ASCII", 1, false, 1, "00000004  DAFG"},
        {"both", 2, true, 1, "0x000004  04 41 06 07  DAFG"},
        {"beyond the rows", 2, true, 9, ""},
    };
    for (const Case& c : cases) {
        PrintSource source{&capture.store, c.format, c.hexAddresses, 4, "", "t"};
        CViewPrinter printer = Begin(source, 40);
        ASSERT_EQ(printer.Metrics().charactersPerLine, 40) << c.name;
        EXPECT_EQ(printer.FormatPrintRow(c.row).trimmed(), c.expected) << c.name;
        // The row is always padded to the full line, whatever the format.
        EXPECT_EQ(printer.FormatPrintRow(c.row).size(), 40) << c.name;
        EXPECT_FALSE(printer.Outside()) << c.name;
    }
}

TEST(PrintRow, CellsBeyondThePaperAreCutAndToldOnce)
{
    Capture capture(80, 40);
    PrintSource source{&capture.store, 2, true, 40, "/c.hex", "c"};
    CViewPrinter printer = Begin(source, 100);
    ASSERT_EQ(printer.Metrics().charactersPerLine, 100);
    const QString row = printer.FormatPrintRow(0);
    // Byte 29's cells end at column 98; byte 30 would start at 100.
    EXPECT_EQ(row.mid(97, 2), "1D");
    EXPECT_EQ(row.size(), 100);
    // Put set the cut flag while it dropped the cells of bytes 30 to 39.
    EXPECT_TRUE(printer.Outside());

    platform::mfc::ScriptedDialogs dialogs;
    QImage page(2000, 2000, QImage::Format_RGB32);
    QPainter painter(&page);
    printer.PrintPage(painter, 1);
    printer.PrintPage(painter, 2);
    // Two pages are printed but the message box appears once, because the cut warning is shown at
    // most once per job.
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{CViewPrinter::kOutsideMessage});
}

TEST(PrintRow, EmptyStoreShowsTheFirstAddress)
{
    // No bytes at all: one page, whose only row shows address 0.
    Capture capture(0);
    PrintSource source{&capture.store, 2, true, 16, "", "Empty"};
    CViewPrinter printer = Begin(source, 60);
    EXPECT_EQ(printer.PageCount(), 1);
    EXPECT_EQ(printer.FormatPrintRow(0).trimmed(), "0x000000");
    EXPECT_EQ(printer.FormatPrintRow(1).trimmed(), "");
}

// The text of each page of a PDF file, as poppler reads it, with every run
// of blanks made one: the reader guesses the gaps from the glyph positions.
std::vector<std::string> PdfPages(const std::string& path)
{
    std::string text;
    // Collapses each run of blanks to a single one, so column positions guessed by the PDF reader
    // do not matter.
    for (char c : testing_support::CommandOutput("pdftotext -layout " + path + " -"))
        if (c != ' ' || text.empty() || text.back() != ' ')
            text += c;
    std::vector<std::string> pages;
    std::size_t at = 0;
    // Splits on form feeds; any text after the last feed is not taken as a page.
    for (std::size_t feed; (feed = text.find('\f', at)) != std::string::npos; at = feed + 1)
        pages.push_back(text.substr(at, feed - at));
    return pages;
}

struct PdfJob {
    const char* name;
    int bytes;
};

TEST(PrintToPdf, EveryPageHasItsHeaderAddressesAndBytes)
{
    // The test is skipped rather than failed when the tool is missing.
    if (testing_support::CommandOutput("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    platform::mfc::ScriptedDialogs dialogs;
    // 16*200 + 5 bytes make 201 rows, the last holding 5 bytes, which spreads over several pages.
    const PdfJob jobs[] = {{"empty capture", 0}, {"one row", 10}, {"many pages", 16 * 200 + 5}};
    for (const PdfJob& job : jobs) {
        Capture capture(job.bytes, 16);
        testing_support::TempDir dir;
        const std::string pdf = dir.file("capture.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageSize(QPageSize(QPageSize::A4));
        CViewPrinter viewPrinter({&capture.store, 2, true, 16, "/captures/line.hex", "line.hex"});
        ASSERT_TRUE(viewPrinter.Print(printer)) << job.name;

        const int rowsPerPage = viewPrinter.Metrics().rowsPerPage;
        const std::int32_t rows = capture.store.GetRowCount();
        const std::vector<std::string> pages = PdfPages(pdf);
        ASSERT_EQ(static_cast<int>(pages.size()), PrintPageCount(rows, rowsPerPage)) << job.name;
        EXPECT_EQ(viewPrinter.PageCount(), static_cast<int>(pages.size())) << job.name;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const std::string& page = pages[p];
            EXPECT_NE(page.find("/captures/line.hex"), std::string::npos) << job.name << " page " << p + 1;
            EXPECT_NE(page.find("Page " + std::to_string(p + 1)), std::string::npos) << job.name << " page " << p + 1;
            // The page's first and last rows, with their first bytes.
            const std::int32_t first = static_cast<std::int32_t>(p) * rowsPerPage;
            // Clamped to the last row of the capture, but never above first, so an empty capture
            // (0 rows) still checks row 0.
            const std::int32_t last = std::max(std::min(rows - 1, first + rowsPerPage - 1), first);
            for (std::int32_t row : {first, last}) {
                char expected[32];
                // The first byte of a row equals the low 8 bits of its address, because Capture
                // stores each byte's index. A row with no bytes shows its address alone.
                std::snprintf(expected, sizeof expected, "0x%06X", row * 16);
                if (capture.store.GetRowLength(row) > 0)
                    std::snprintf(expected, sizeof expected, "0x%06X %02X", row * 16, (row * 16) & 0xFF);
                EXPECT_NE(page.find(expected), std::string::npos) << job.name << " page " << p + 1 << ": " << expected;
            }
            // No row of another page slipped in.
            if (first + rowsPerPage < rows) {
                char next[16];
                std::snprintf(next, sizeof next, "0x%06X", (first + rowsPerPage) * 16);
                EXPECT_EQ(page.find(next), std::string::npos) << job.name << " page " << p + 1;
            }
        }
        // Sixteen-byte rows fit across A4, so no cut warning may appear.
        EXPECT_TRUE(dialogs.messages().empty()) << job.name;
    }
}

}  // namespace
}  // namespace analyzer
