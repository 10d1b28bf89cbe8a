/*
 * Lays out the messages page as one plain-text box that fills the page with no margins.
 */
#include "pages/messages_page.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace dvq::ui {

MessagesPage::MessagesPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MemoMensagens = new QPlainTextEdit(this);
    layout->addWidget(MemoMensagens);
}

}  // namespace dvq::ui
