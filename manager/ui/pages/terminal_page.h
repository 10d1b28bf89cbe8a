#pragma once
// The page "Terminal": the commands by kind with their fields, and the
// terminal that shows each exchange with the controller.
#include "line_list.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace dvq::ui {

class LinkControl;

class TerminalPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTempoComando = 2000;
    static constexpr std::uint32_t kTempoNumeroSerie = 1000;
    // Lines each terminal list keeps, the newest: every exchange of the link
    // passes through them, and a card read of an older firmware's memory
    // alone sends 20,000.
    static constexpr int kLinhasMaximas = 5000;

    explicit TerminalPage(std::function<LinkControl*()> link, QWidget* parent = nullptr);

    void InicializaGraphics();
    void SetButtons(bool enabled);
    // One line of the exchange: the permanent copy takes every line, the
    // terminal only those that come while it runs; either list shows it
    // within a frame (see ListaDeLinhas).
    void MostraLinha(const QString& linha, bool terminalAtivo);

    // Handlers.
    void RadioButtonClick(int tipo);   // RadioButton1Click..RadioButton8Click
    void Button1Click();               // "Envia Comando"
    void Button11Click();              // pause and continue the terminal
    void Button2Click();               // "Limpar terminal"
    // The checked kind of command, 0 for "Leitura de totais".
    int TipoMarcado() const;

    ListaDeLinhas* Memo1;
    QPlainTextEdit* Memo4;
    ListaDeLinhas* terminalPermanente;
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

private:
    void Relata(const std::string& comando, const std::string& resposta);

    std::function<LinkControl*()> link_;
};

}  // namespace dvq::ui
