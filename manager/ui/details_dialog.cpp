/*
 * TForm10 lays out two lists side by side above a read-only text box, the values list taking the
 * spare width; MostraDetalhes refills both lists from ";"-terminated texts and replaces the text.
 */
#include "details_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace dvq::ui {

namespace {

// Every part that a ";" ends; what follows the last ";" is not a field.
QStringList PartesTerminadas(const QString& texto)
{
    // E.g. "a;b;c" splits into a, b and c and keeps a and b; an empty text gives no parts.
    QStringList partes = texto.split(';');
    partes.removeLast();
    return partes;
}

}  // namespace

TForm10::TForm10(QWidget* parent) : QDialog(parent)
{
    ListBox1 = new QListWidget(this);
    ListBox2 = new QListWidget(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    auto* lists = new QHBoxLayout;
    lists->addWidget(ListBox1);
    lists->addWidget(ListBox2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(Memo1);
    resize(520, 420);
}

void TForm10::SetTitulo(const QString& titulo) { setWindowTitle(titulo); }

void TForm10::MostraDetalhes(const QString& nomes, const QString& valores, const QString& texto)
{
    ListBox1->clear();
    ListBox2->clear();
    // The lists are filled apart, so each name sits beside its value only when both texts have the
    // same number of parts.
    for (const QString& nome : PartesTerminadas(nomes))
        ListBox1->addItem(nome + " : ");
    for (const QString& valor : PartesTerminadas(valores))
        ListBox2->addItem(valor);
    Memo1->setPlainText(texto);
}

}  // namespace dvq::ui
