#include "line_list.h"

#include <QEvent>

namespace dvq::ui {

ListaDeLinhas::ListaDeLinhas(int linhasMaximas, QWidget* parent) : QPlainTextEdit(parent), linhasMaximas_(linhasMaximas)
{
    setReadOnly(true);
    setMaximumBlockCount(linhasMaximas);
    quadro_.setSingleShot(true);
    quadro_.setInterval(kQuadroMs);
    connect(&quadro_, &QTimer::timeout, this, &ListaDeLinhas::Descarrega);
}

void ListaDeLinhas::Acrescenta(const QString& linha)
{
    pendentes_.append(linha);
    // Lines beyond what the list keeps would only be dropped again: a long
    // wait behind a hidden list lets the oldest go, many at once.
    if (pendentes_.size() >= 2 * linhasMaximas_)
        pendentes_.remove(0, pendentes_.size() - linhasMaximas_);
    if (isVisible() && !quadro_.isActive())
        quadro_.start();
}

void ListaDeLinhas::Descarrega()
{
    quadro_.stop();
    if (pendentes_.isEmpty())
        return;
    // One insertion for the whole batch; the list then lets its oldest lines
    // go in one removal.
    const QString texto = pendentes_.join('\n');
    pendentes_.clear();
    QPlainTextEdit::appendPlainText(texto);
}

QString ListaDeLinhas::toPlainText()
{
    Descarrega();
    return QPlainTextEdit::toPlainText();
}

int ListaDeLinhas::blockCount()
{
    Descarrega();
    return QPlainTextEdit::blockCount();
}

QTextDocument* ListaDeLinhas::document()
{
    Descarrega();
    return QPlainTextEdit::document();
}

void ListaDeLinhas::appendPlainText(const QString& text)
{
    Descarrega();
    QPlainTextEdit::appendPlainText(text);
}

void ListaDeLinhas::clear()
{
    quadro_.stop();
    pendentes_.clear();
    QPlainTextEdit::clear();
}

namespace {

// What shows the list or lets the user read, scroll, select or copy in it.
bool LeALista(QEvent::Type tipo)
{
    switch (tipo) {
    case QEvent::Show:
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

}  // namespace

bool ListaDeLinhas::event(QEvent* event)
{
    if (LeALista(event->type()))
        Descarrega();
    return QPlainTextEdit::event(event);
}

bool ListaDeLinhas::viewportEvent(QEvent* event)
{
    if (LeALista(event->type()))
        Descarrega();
    return QPlainTextEdit::viewportEvent(event);
}

}  // namespace dvq::ui
