#pragma once
// The page "Terminal": the commands by kind with their fields, and the
// terminal that shows each exchange with the controller.
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace dvq::ui {

class TerminalPage : public QWidget {
    Q_OBJECT
public:
    explicit TerminalPage(QWidget* parent = nullptr);

    void InicializaGraphics();
    void SetButtons(bool enabled);
    // One line of the exchange: the permanent copy keeps every line, the
    // terminal only those that come while it runs.
    void MostraLinha(const QString& linha, bool terminalAtivo);

    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo4;
    QPlainTextEdit* terminalPermanente;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button11;
    std::array<QRadioButton*, 8> RadioButton;
    QWidget* PanBicoModo;
    QWidget* PanBicoValor;
    QWidget* PanComando;
    QComboBox* comboBicoModo;
    QComboBox* ComboBicoVal;
    QComboBox* ComboModo;
    QLineEdit* TextValor;
    QLineEdit* textComando;
    QCheckBox* CheckBox1;
};

}  // namespace dvq::ui
