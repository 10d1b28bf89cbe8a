#pragma once
// The two "Aguarde" dialogs' common frame: a progress bar, "Parar", and
// "Detalhes >>", which shows or hides the details memo and the dialog's
// extra height.
#include <QDialog>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace dvq::ui {

class DialogoAguarde : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAltura = 250;
    static constexpr int kAlturaDetalhes = 402;

    explicit DialogoAguarde(QWidget* parent = nullptr);

    // "Detalhes >>" / "Detalhes <<".
    void Button1Click();

    QProgressBar* ProgressBar1;
    QPushButton* Button29;
    QPushButton* Button1;
    QWidget* Panel1;
    QPlainTextEdit* Memo1;

protected:
    // Size 490 x 250, position 0, details hidden and cleared.
    void MostraFechado();

    QVBoxLayout* layout_;
};

}  // namespace dvq::ui
