#pragma once
// Printing a data view's rows as plain text pages. Every page has the
// document's path (or title) and the page number at the top, a rule under
// them, and then as many rows as the paper holds, each laid out as on
// screen: the address in cells 0-7, the hexadecimal cells from cell 10, the
// glyph cells after them. Cells that fall beyond the paper's width are cut,
// and the user is told once per job.
//
//   line 2           header at the left margin
//   2h + 3h/2        rule across the printable width
//   line k + 5       the page's k-th row
#include "analyzer/ui/views/display_font.h"

#include <QString>

#include <cstdint>
#include <string>

class QPainter;
class QPrinter;

namespace analyzer {

class CCommData;

// What is printed: the store, its display flags as the view shows them,
// and the document's names for the header.
struct PrintSource {
    const CCommData* store = nullptr;
    int format = 2;
    bool hexAddresses = true;
    int bytesPerRow = 16;
    std::string pathName;
    std::string title;
};

// The page geometry in device pixels, from the page's size and the print
// font's cells.
struct PrintMetrics {
    int lineHeight = 1;
    int cellWidth = 1;
    int leftMargin = 0;
    int rightMargin = 0;
    int printableWidth = 0;
    int charactersPerLine = 0;
    // At least 1, however small the paper or large the font.
    int rowsPerPage = 1;
};

PrintMetrics ComputePrintMetrics(int pageWidth, int pageHeight, int lineHeight, int cellWidth);
// Pages for the rows; an empty store still prints one page.
int PrintPageCount(std::int64_t rowCount, int rowsPerPage);
// The path when it has 1 to 68 characters, else the title; padded with
// spaces so that it and "Page n" fill the line.
QString PrintHeaderText(const std::string& pathName, const std::string& title, int charactersPerLine, int page);

class CViewPrinter {
public:
    static constexpr const char* kOutsideMessage = "Text is outside the paper";

    explicit CViewPrinter(PrintSource source);

    // Makes the print font for the device, works out the geometry of a page
    // of the given size and answers the page count.
    int BeginPrinting(int dotsPerInchY, int pageWidth, int pageHeight);
    // Header, rows and, the first time a cell was cut, the message.
    void PrintPage(QPainter& painter, int page);
    void EndPrinting();

    // The whole job on a printer: pages from its range (all when it has
    // none). False when the painter could not start on it.
    bool Print(QPrinter& printer);

    // The text of a row, characters-per-line wide; cut cells set outside.
    QString FormatPrintRow(std::int32_t row);

    const PrintMetrics& Metrics() const { return metrics_; }
    int PageCount() const { return pageCount_; }
    bool Outside() const { return outside_; }

private:
    void PrintPageHeader(QPainter& painter, int page);
    void PrintPageBody(QPainter& painter, int page);
    void Put(QString& text, std::int64_t column, QChar character);

    PrintSource source_;
    DisplayFont font_;
    PrintMetrics metrics_;
    std::int32_t rowCount_ = 0;
    int pageCount_ = 1;
    bool outside_ = false;
    bool warned_ = false;
};

}  // namespace analyzer
