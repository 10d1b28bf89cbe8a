#pragma once
// The page "Configuração": the controller's clock, the setting of a channel,
// and the configuration read back.
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace dvq::ui {

class ConfigurationPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigurationPage(QWidget* parent = nullptr);

    void InicializaGraphics();
    void SetButtons(bool enabled);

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
};

}  // namespace dvq::ui
