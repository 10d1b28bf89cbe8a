/*
 * Lays out and prints a capture's rows. ComputePrintMetrics derives margins, characters per line
 * and rows per page from the page and font cell sizes, PrintPageCount turns rows into pages, and
 * PrintHeaderText builds the header line. CViewPrinter uses them in order: BeginPrinting creates
 * the font, fills in the metrics, row count and page count, and clears the cut flags; PrintPage
 * draws a header and the page's rows; EndPrinting resets the font. Print runs that sequence
 * against a QPrinter over the chosen page range. FormatPrintRow builds a fixed-width line in which
 * cells past the edge are dropped and flagged.
 */
#include "analyzer/ui/print/view_printer.h"

#include "analyzer/common/text_functions.h"
#include "analyzer/document/comm_data.h"
#include "analyzer/ui/views/data_view_layout.h"
#include "platform/mfc/dialogs.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace analyzer {

namespace {

// Header lines: the path gives way to the title beyond this length.
constexpr std::size_t kLongestPrintedPath = 68;
// The first row sits on this print line; two more lines' worth below the
// last row keep it off the paper's edge.
constexpr int kFirstRowLine = 5;
constexpr int kLinesBesideRows = 7;

}  // namespace

PrintMetrics ComputePrintMetrics(int pageWidth, int pageHeight, int lineHeight, int cellWidth)
{
    PrintMetrics m;
    // Clamping both sizes to at least 1 keeps the divisions below from dividing by zero.
    m.lineHeight = std::max(lineHeight, 1);
    m.cellWidth = std::max(cellWidth, 1);
    // Both margins are truncated; for a 4800-wide page they are 720 and 144, which leaves 3936
    // printable.
    m.leftMargin = static_cast<int>(0.15 * pageWidth);
    m.rightMargin = static_cast<int>(0.03 * pageWidth);
    m.printableWidth = std::max(pageWidth - m.leftMargin - m.rightMargin, 0);
    m.charactersPerLine = m.printableWidth / m.cellWidth;
    // A page shorter than the header and the bottom space still takes one
    // row, so that every row gets printed and the page count is finite.
    m.rowsPerPage = std::max((pageHeight - kLinesBesideRows * m.lineHeight) / m.lineHeight, 1);
    return m;
}

int PrintPageCount(std::int64_t rowCount, int rowsPerPage)
{
    rowsPerPage = std::max(rowsPerPage, 1);
    // Ceiling division: 61 rows at 60 per page give (61 + 59)/60 = 2. The clamp gives 0 rows one
    // page and keeps the count within int.
    const std::int64_t pages = (rowCount + rowsPerPage - 1) / rowsPerPage;
    return static_cast<int>(std::clamp<std::int64_t>(pages, 1, INT32_MAX));
}

QString PrintHeaderText(const std::string& pathName, const std::string& title, int charactersPerLine, int page)
{
    // An empty path or one longer than the limit prints the title instead.
    const std::string& name =
        !pathName.empty() && pathName.size() <= kLongestPrintedPath ? pathName : title;
    QString text = QString::fromStdString(name);
    const QString pageText = QStringLiteral("Page %1").arg(page);
    // When name and page label already fill the line or exceed it, no padding is added and the
    // header may run past the line.
    const qsizetype fill = charactersPerLine - text.size() - pageText.size();
    if (fill > 0)
        text += QString(fill, QLatin1Char(' '));
    return text + pageText;
}

CViewPrinter::CViewPrinter(PrintSource source) : source_(std::move(source)) {}

int CViewPrinter::BeginPrinting(int dotsPerInchY, int pageWidth, int pageHeight)
{
    // A 10-point font of the program's own face at the printer's resolution.
    font_.Create("TRZ, 10", dotsPerInchY);
    metrics_ = ComputePrintMetrics(pageWidth, pageHeight, font_.LineHeight(), font_.CellWidth());
    // Without a store there are 0 rows, which still makes one page.
    rowCount_ = source_.store ? source_.store->GetRowCount() : 0;
    pageCount_ = PrintPageCount(rowCount_, metrics_.rowsPerPage);
    // Cleared on each job, so every job can show the cut warning once.
    outside_ = false;
    warned_ = false;
    return pageCount_;
}

void CViewPrinter::EndPrinting()
{
    // Setting a default-constructed font drops the one created at printer resolution.
    font_ = DisplayFont();
}

void CViewPrinter::PrintPage(QPainter& painter, int page)
{
    PrintPageHeader(painter, page);
    PrintPageBody(painter, page);
    if (outside_ && !warned_) {
        warned_ = true;
        platform::mfc::AfxMessageBox(kOutsideMessage);
    }
}

void CViewPrinter::PrintPageHeader(QPainter& painter, int page)
{
    const int h = metrics_.lineHeight;
    painter.setFont(font_.Font());
    painter.drawText(metrics_.leftMargin, 2 * h + font_.Ascent(),
                     PrintHeaderText(source_.pathName, source_.title, metrics_.charactersPerLine, page));
    // With a line height of 100, the header baseline sits at 200 plus the ascent and the rule at
    // 350, below the header line.
    const int ruleY = 2 * h + 3 * h / 2;
    painter.drawLine(metrics_.leftMargin, ruleY, metrics_.leftMargin + metrics_.printableWidth, ruleY);
}

void CViewPrinter::PrintPageBody(QPainter& painter, int page)
{
    // An empty store still shows where its first row would start.
    const std::int32_t rows = std::max(rowCount_, 1);
    // With 59 rows per page, page 2 covers rows 59 to 117, cut short at the last row.
    const std::int64_t first = static_cast<std::int64_t>(page - 1) * metrics_.rowsPerPage;
    const std::int64_t last = std::min<std::int64_t>(rows - 1, first + metrics_.rowsPerPage - 1);
    painter.setFont(font_.Font());
    for (std::int64_t row = first; row <= last; ++row) {
        // The first row on each page goes on print line kFirstRowLine, and each later row goes one
        // line height lower.
        const auto y = static_cast<int>((row - first + kFirstRowLine) * metrics_.lineHeight);
        painter.drawText(metrics_.leftMargin, y + font_.Ascent(), FormatPrintRow(static_cast<std::int32_t>(row)));
    }
}

void CViewPrinter::Put(QString& text, std::int64_t column, QChar character)
{
    // The string length stays fixed: a cell past the line is not written, and the job is only
    // flagged.
    if (column >= metrics_.charactersPerLine) {
        outside_ = true;
        return;
    }
    text[static_cast<qsizetype>(column)] = character;
}

QString CViewPrinter::FormatPrintRow(std::int32_t row)
{
    QString text(std::max(metrics_.charactersPerLine, 0), QLatin1Char(' '));
    const CCommData* store = source_.store;
    std::int32_t start = 0;
    const bool emptyFirstRow = row == 0 && (!store || store->GetRowCount() == 0);
    // Row 0 of an empty store (or of a missing store) still prints address 0. Any other row the
    // store cannot place comes back blank.
    if (!emptyFirstRow && (!store || !store->GetRowStart(row, start)))
        return text;

    char address[8];
    // The address fills columns 0 to 7. Hex pairs start at column 10 and take 3 columns per byte,
    // so byte i sits at 10+3i and 11+3i.
    FormatAddress(address, start, source_.hexAddresses);
    for (int i = 0; i < 8; ++i)
        Put(text, i, QLatin1Char(address[i]));
    if (emptyFirstRow)
        return text;

    const std::int32_t length = store->GetRowLength(row);
    for (std::int32_t i = 0; i < length; ++i) {
        std::uint8_t byte = 0;
        DataAttr attribute = 0;
        // Stops at the first byte the store does not hand out, leaving the rest of the line blank.
        if (!store->GetByteInRow(row, i, byte, attribute))
            break;
        // Printed cells carry no colours: an event prints its own value.
        if (source_.format == FORMAT_HEX || source_.format == FORMAT_HEX_ASCII) {
            char digits[2];
            ByteToHexText(digits, byte);
            Put(text, 10 + 3 * std::int64_t{i}, QLatin1Char(digits[0]));
            Put(text, 11 + 3 * std::int64_t{i}, QLatin1Char(digits[1]));
        }
        if (source_.format == FORMAT_ASCII || source_.format == FORMAT_HEX_ASCII)
            Put(text, AsciiCell(source_.format, source_.bytesPerRow, i), QChar(DisplayFont::VisibleCharacter(byte)));
    }
    return text;
}

bool CViewPrinter::Print(QPrinter& printer)
{
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int pages = BeginPrinting(printer.logicalDpiY(), page.width(), page.height());
    // A range bound of 0 means that bound is not set, so the job runs from page 1 or to the last
    // page; the end is also capped at the page count.
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? std::min(printer.toPage(), pages) : pages;
    QPainter painter;
    // Even when painting cannot start, EndPrinting still runs, so the printer font does not stay
    // behind.
    if (!painter.begin(&printer)) {
        EndPrinting();
        return false;
    }
    for (int p = from; p <= to; ++p) {
        // A new sheet is started before each page except the first, so no blank page leads the
        // job.
        if (p > from)
            printer.newPage();
        PrintPage(painter, p);
    }
    painter.end();
    EndPrinting();
    return true;
}

}  // namespace analyzer
