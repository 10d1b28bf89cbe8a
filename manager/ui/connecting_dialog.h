#pragma once
// TForm6, the dialog shown while a link opens: three stages (opening the
// link, reading the serial number, reading the controller's data), each with
// its picture. After the third stage it counts the connection time and
// closes by itself about five seconds later; a failed first stage closes it
// at once.
#include "pictures.h"

#include "platform/clock/clock.h"
#include "platform/vcl/timer.h"

#include <QDialog>

#include <array>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dvq::ui {

class TForm6 : public QDialog {
    Q_OBJECT
public:
    // "Ocultar" shows after 0.00001 day, the dialog closes after 0.00006 day.
    static constexpr std::chrono::microseconds kMostraOcultar{864'000};
    static constexpr std::chrono::microseconds kFecha{5'184'000};

    explicit TForm6(platform::Clock& clock, QWidget* parent = nullptr);

    void SetEtapa(int etapa);
    // The text of stage 1..3's label.
    void SetTextoEtapa(int etapa, const QString& texto);
    void EtapaConcluida(int etapa, bool sucesso);
    void Conectado(bool sucesso);

    void FormShow();
    void FormClose();
    void Timer1Timer();
    void Timer2Timer();
    void Button1Click();

    int Etapa() const { return etapa_; }
    // The picture of stage 1..3.
    Figura FiguraEtapa(int etapa) const;
    // True when stage 1..3's label is drawn as current or done.
    bool EtapaAtiva(int etapa) const;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    ImageBox* Image7;
    ImageBox* Image6;
    ImageBox* Image5;
    QPushButton* Button1;
    QProgressBar* ProgressBar1;
    platform::vcl::TTimer* Timer1;
    platform::vcl::TTimer* Timer2;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::array<QLabel*, 3> Labels() const { return {Label2, Label3, Label4}; }
    std::array<ImageBox*, 3> Images() const { return {Image7, Image6, Image5}; }

    platform::Clock& clock_;
    int etapa_ = 0;
    platform::Clock::Tick conexao_{};
};

}  // namespace dvq::ui
