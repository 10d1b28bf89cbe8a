#pragma once
// The page "Configuração": the controller's clock, the setting of a channel,
// and the configuration read back.
#include "dvq/thread/reading_window.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace dvq::ui {

class LinkControl;
class TForm7;

class ConfigurationPage : public QWidget, public dvq::link::TextWindow {
    Q_OBJECT
public:
    // The clock's year list reaches this many years past the current one.
    static constexpr int kAnosAdiante = 10;

    ConfigurationPage(TForm7& dialog, std::function<LinkControl*()> link, QWidget* parent = nullptr);

    void InicializaGraphics();
    void SetButtons(bool enabled);

    // Handlers.
    void Button19Click();   // "Atualizar"
    void Button23Click();   // "Utilizar horário do PC"
    void Button24Click();   // "Envia"
    void Button25Click();   // "Ler Configuração"
    void Button18Click();   // "Limpa"
    void ComboBox18Change();
    // The clock's send is over: its buttons come back and the result is told.
    void RelogioAtualizado(bool aceito);

    // The configuration read's lines, in the controller's 8-bit text.
    void AdicionaTexto(const std::string& linha) override;

    QComboBox* ComboHora;
    QComboBox* ComboMinuto;
    QComboBox* ComboDia;
    QComboBox* ComboMes;
    QComboBox* ComboAno;
    QPushButton* Button19;
    QPushButton* Button23;
    QComboBox* ComboBox17;
    QComboBox* ComboBox18;
    QComboBox* ComboBox14;
    QComboBox* ComboBox15;
    QComboBox* ComboBox16;
    QLabel* Label18;
    QLabel* Label19;
    QLabel* Label20;
    QPushButton* Button24;
    QPushButton* Button25;
    QPushButton* Button18;
    QPlainTextEdit* memoConfig;

private:
    void SetClock(int dia, int mes, int ano, int hora, int minuto);

    TForm7& dialog_;
    std::function<LinkControl*()> link_;
};

}  // namespace dvq::ui
