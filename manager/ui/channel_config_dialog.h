#pragma once
// TForm2, the pump channel configuration ("Envia Configuração"): a pump or an
// identifier sensor configured on several channels and nozzles at once, one
// frame per ticked nozzle. The frames are paced 100 ms apart by a window
// timer, so the window never waits in a sleep between them.
#include "platform/vcl/timer.h"

#include <QDialog>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QWidget;

namespace dvq::ui {

class LinkControl;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPausaMs = 100;

    explicit TForm2(std::function<LinkControl*()> link, QWidget* parent = nullptr);

    // kind "B" for a pump, any other for an identifier; channel 1..8,
    // address (nozzle) 1..4. Prepares the dialog; Abre also shows it modally.
    void Prepara(const QString& tipo, int canal, int endereco);
    int Abre(const QString& tipo, int canal, int endereco);

    void CheckBoxCanalClick(int canal);
    void Button1Click();   // "Envia Configuração"
    void Button2Click();   // "Cancela"
    // The next frame, on the pacing timer.
    void Timer1Timer();

    std::array<QCheckBox*, 8> CheckBoxCanal;
    std::array<std::array<QCheckBox*, 4>, 8> CheckBoxBico;
    QComboBox* ComboBox5;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    std::array<QLabel*, 3> Titulos;
    QWidget* Panel18;
    QWidget* Panel1;
    std::array<QRadioButton*, 4> RadioButton;
    QProgressBar* ProgressBar1;
    QLabel* Label2;
    platform::vcl::TTimer* Timer1;

    // However the dialog ends, no frame follows it.
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Envia(int canal, int bico);

    std::function<LinkControl*()> link_;
    QString canal_ = "1";
    QString endereco_ = "1";
    // The ticked (channel, nozzle) pairs in sending order.
    std::vector<std::pair<int, int>> pendentes_;
    std::size_t proximo_ = 0;
};

}  // namespace dvq::ui
