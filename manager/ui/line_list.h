#pragma once
// A read-only list of text lines that keeps its newest lines only, for the
// link's traces: every exchange with the controller adds lines, thousands in
// a card read. A line added is held back and reaches the list with the others
// of its frame, in order, in one insertion: a visible list takes them at most
// once a frame; a hidden one only when it is shown, so that lines written to
// a hidden list cost no layout. Whatever reads the list through this class
// (its text, its lines, the user scrolling, selecting or copying) first gets
// every line held back.
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

namespace dvq::ui {

class ListaDeLinhas : public QPlainTextEdit {
    Q_OBJECT
public:
    // A frame: the longest a line waits before a visible list shows it.
    static constexpr int kQuadroMs = 40;

    ListaDeLinhas(int linhasMaximas, QWidget* parent = nullptr);

    // Adds a line at the end, held back until the frame ends.
    void Acrescenta(const QString& linha);
    // Puts every line held back into the list now.
    void Descarrega();

    // The reads and writes of the list, with the lines held back put in first
    // (clear drops them with the rest).
    QString toPlainText();
    int blockCount();
    QTextDocument* document();
    void appendPlainText(const QString& text);
    void clear();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int linhasMaximas_;
    QStringList pendentes_;
    QTimer quadro_;
};

}  // namespace dvq::ui
