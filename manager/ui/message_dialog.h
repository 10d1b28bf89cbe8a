#pragma once
// TForm7, the manager's message dialog: every user message of the program
// goes through ShowDialog. kind picks the picture (1 error, 2 information,
// 3 question); buttons bit 0 makes the first button "Sim" (mrYes) instead of
// "Ok" (mrOk), bit 1 shows a second button "Não" (mrNo).
#include <QDialog>

class QLabel;
class QPushButton;

namespace dvq::ui {

enum TipoMensagem : int { kErro = 1, kInformacao = 2, kConfirmacao = 3 };
// The two button sets the program uses.
inline constexpr int kBotaoOk = 4;
inline constexpr int kBotoesSimNao = 3;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    // The modal result; mrNone at once, showing nothing, when the dialog is
    // already up.
    int ShowDialog(const QString& text, int kind, int buttons);

    QLabel* Label1;
    QLabel* Image2;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;
    // Shows the dialog modally; tests answer here instead.
    virtual int RunModal();

private:
    bool showing_ = false;
    int resultButton1_ = 1;
};

}  // namespace dvq::ui
