/*
 * Shows a capture document's bytes as read-only monospaced text, one line per row: "> " or "< "
 * followed by the row's bytes in two-digit hex, separated by spaces. OnUpdate keeps shownRows_ as
 * the number of rows already in the text. For HINT_NEW_DATA it rewrites only the last shown row
 * and appends the new ones. Any other non-negative hint, or a row count that shrank, clears the
 * text and rebuilds it. A negative hint only calls the titleChanged_ callback.
 */
#include "analyzer/ui/views/hex_rows_view.h"

#include "analyzer/common/text_functions.h"
#include "analyzer/document/trz_doc.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace analyzer {

HexRowsView::HexRowsView(std::function<void()> titleChanged) : titleChanged_(std::move(titleChanged))
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// The first byte's ATTR_SENT flag alone picks the row's marker. The loop stops early if
// GetByteInRow fails. For example, two sent bytes give "> " plus two hex pairs joined by one
// space.
std::string HexRowsView::RowText(const CTrzDoc& document, std::int32_t row)
{
    const CCommData& data = document.GetData();
    std::string text;
    const std::int32_t length = data.GetRowLength(row);
    for (std::int32_t column = 0; column < length; ++column) {
        std::uint8_t byte = 0;
        DataAttr attribute = 0;
        if (!data.GetByteInRow(row, column, byte, attribute))
            break;
        if (column == 0)
            text += (attribute & ATTR_SENT) ? "> " : "< ";
        char hex[2];
        ByteToHexText(hex, byte);
        text.append(hex, 2);
        text += ' ';
    }
    // Drops the space left after the last pair. A row with no readable bytes stays an empty
    // string.
    if (!text.empty())
        text.pop_back();
    return text;
}

void HexRowsView::OnUpdate(platform::mfc::CView*, int hint)
{
    const auto* document = dynamic_cast<const CTrzDoc*>(GetDocument());
    // A negative hint still reaches the callback when no document is attached.
    if (hint < 0 && titleChanged_)
        titleChanged_();
    if (!document || hint < 0)
        return;
    const std::int32_t rows = document->GetData().GetRowCount();
    // Incremental appending is only valid for new-data hints. If the store now has fewer rows than
    // shown (for example after it was emptied), the old text no longer matches.
    if (hint != CTrzDoc::HINT_NEW_DATA || rows < shownRows_) {
        clear();
        shownRows_ = 0;
    }
    // The last row shown may have grown since: it is written again.
    const std::int32_t from = shownRows_ > 0 ? shownRows_ - 1 : 0;
    QTextCursor cursor(this->document());
    // Removes from the start of block `from` to the end. For example, with shownRows_ 5 this
    // removes block 4, and rows 4..rows-1 are written again. The separator ending block 3 survives
    // the removal.
    if (shownRows_ > 0) {
        cursor.setPosition(this->document()->findBlockByNumber(from).position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    QString text;
    for (std::int32_t row = from; row < rows; ++row) {
        // Since the separator before block `from` is kept, the first row written needs no leading
        // newline.
        if (row > from)
            text += '\n';
        text += QString::fromStdString(RowText(*document, row));
    }
    cursor.insertText(text);
    shownRows_ = rows;
    // Scrolls to the bottom so the newest rows stay in view.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void HexRowsView::GoToStart()
{
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
}

}  // namespace analyzer
