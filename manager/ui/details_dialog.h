#pragma once
// TForm10, one record shown field by field: the titles in one list, the
// values beside them, the whole text below. Read-only.
#include <QDialog>

class QListWidget;
class QPlainTextEdit;

namespace dvq::ui {

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    void SetTitulo(const QString& titulo);
    // names and values are ";"-joined; only the parts followed by a ";" are
    // shown.
    void MostraDetalhes(const QString& nomes, const QString& valores, const QString& texto);

    QListWidget* ListBox1;
    QListWidget* ListBox2;
    QPlainTextEdit* Memo1;
};

}  // namespace dvq::ui
