#include "debug_window.h"

#include "dvq/transport/link_trace.h"
#include "platform/text/cp1252.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <memory>

namespace dvq::ui {

TfrmDebug::TfrmDebug(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("Debug");
    Memo5 = new ListaDeLinhas(kLinhasMaximas, this);
    Memo1 = new ListaDeLinhas(kLinhasMaximas, this);
    for (ListaDeLinhas* memo : {Memo5, Memo1})
        SegueOFim(*memo);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Memo5);
    layout->addWidget(Memo1);
    resize(900, 500);
}

void TfrmDebug::SegueOFim(QPlainTextEdit& memo)
{
    // The list's own test of whether it is at its end goes wrong once long
    // lines wrap, and the lines are laid out after they are added: the list
    // follows its end whenever it grows, unless the user scrolled back.
    QScrollBar* bar = memo.verticalScrollBar();
    auto segue = std::make_shared<bool>(true);
    connect(bar, &QScrollBar::valueChanged, &memo, [bar, segue](int value) { *segue = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, &memo, [bar, segue](int, int maximum) {
        if (*segue)
            bar->setValue(maximum);
    });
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

void TfrmDebug::AddLine(ListaDeLinhas* memo, const std::string& line)
{
    const QString text = QString::fromStdString(platform::text::Cp1252ToUtf8(line));
    // Directly on the user-interface thread, queued from the link thread; the
    // queued call is dropped if the window is gone by then.
    QMetaObject::invokeMethod(memo, [memo, text] { memo->Acrescenta(text); }, Qt::AutoConnection);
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
