#include "debug_window.h"

#include "dvq/transport/link_trace.h"
#include "platform/text/cp1252.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QPlainTextEdit>

namespace dvq::ui {

TfrmDebug::TfrmDebug(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("Debug");
    Memo5 = new QPlainTextEdit(this);
    Memo1 = new QPlainTextEdit(this);
    for (QPlainTextEdit* memo : {Memo5, Memo1}) {
        memo->setReadOnly(true);
        memo->setMaximumBlockCount(kLinhasMaximas);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Memo5);
    layout->addWidget(Memo1);
    resize(900, 500);
}

TfrmDebug::~TfrmDebug()
{
    if (trace_ != nullptr)
        trace_->Detach(this);
}

void TfrmDebug::Attach(dvq::link::LinkTrace& trace)
{
    trace_ = &trace;
    trace.Attach(this, [this](const std::string& line) { AddLine(Memo5, line); },
                 [this](const std::string& line) { AddLine(Memo1, line); });
    trace.SetVisible(isVisible());
}

void TfrmDebug::AddLine(QPlainTextEdit* memo, const std::string& line)
{
    const QString text = QString::fromStdString(platform::text::Cp1252ToUtf8(line));
    // Directly on the user-interface thread, queued from the link thread; the
    // queued call is dropped if the window is gone by then.
    QMetaObject::invokeMethod(memo, [memo, text] { memo->appendPlainText(text); }, Qt::AutoConnection);
}

void TfrmDebug::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (trace_ != nullptr)
        trace_->SetVisible(true);
}

void TfrmDebug::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (trace_ != nullptr)
        trace_->SetVisible(false);
}

}  // namespace dvq::ui
