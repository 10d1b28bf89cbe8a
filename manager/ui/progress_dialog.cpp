/*
 * Shows a series' progress in a bar and a log of timed steps, and closes the dialog by one of
 * three paths: Conclui when the work ends, "Parar" (Button29), or a watchdog timer when reports
 * stop coming. Progresso is the only place that starts the watchdog, so it runs only after the
 * first report. Show and hide events reset the per-showing state: parado_ is cleared on show, and
 * on hide vigia_ is restored and the widgets are emptied. Time is read from the injected clock, so
 * tests can drive it by hand.
 */
#include "progress_dialog.h"

#include "grid_lines.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dvq::ui {

TForm5::TForm5(platform::Clock& clock, QWidget* parent) : DialogoAguarde(parent), clock_(clock)
{
    Label1 = new QLabel("Aguarde", this);
    layout_->insertWidget(0, Label1);

    // The timer stays off until the first Progresso, so an operation that has not yet reported
    // cannot be closed by the watchdog.
    Timer1 = new platform::vcl::TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(kPassoVigiaMs);
    Timer1->OnTimer = [this] { Timer1Timer(); };

    connect(Button29, &QPushButton::clicked, this, [this] { Button29Click(); });
}

void TForm5::SetMaximo(int maximo)
{
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximum(maximo);
}

void TForm5::SemVigia()
{
    vigia_ = false;
    Timer1->SetEnabled(false);
}

void TForm5::Progresso(int posicao, const QString& texto, std::uint32_t milissegundos)
{
    // Stopping the timer before the reset keeps a tick from adding silence measured against the
    // previous ultimoPasso_. Restarting it through vigia_ leaves it off after SemVigia.
    Timer1->SetEnabled(false);
    ProgressBar1->setValue(posicao);
    if (!texto.isEmpty())
        Memo1->appendPlainText(texto + " " + QString::number(milissegundos) + " ms");
    silencio_ = std::chrono::milliseconds(0);
    ultimoPasso_ = clock_.Now();
    Timer1->SetEnabled(vigia_);
}

void TForm5::Conclui()
{
    ProgressBar1->setValue(ProgressBar1->maximum());
    // Holds the full bar on screen for a second before the dialog closes.
    clock_.Sleep(std::chrono::milliseconds(1000));
    close();
}

int TForm5::GetMaximo()
{
    ProgressBar1->repaint();
    return ProgressBar1->maximum();
}

int TForm5::GetPosicao() const { return ProgressBar1->value(); }

void TForm5::FormShow()
{
    parado_ = false;
    MostraFechado();
}

void TForm5::FormClose()
{
    Timer1->SetEnabled(false);
    // Restoring the watchdog here makes SemVigia last for one showing only.
    vigia_ = true;
    Button29->setEnabled(true);
    Button29->show();
    ProgressBar1->setValue(0);
    Memo1->clear();
    // A history read lists a line per record here.
    DevolveMemoriaLivre();
}

void TForm5::Timer1Timer()
{
    using std::chrono::milliseconds;
    const platform::Clock::Tick agora = clock_.Now();
    const auto passo = std::chrono::duration_cast<milliseconds>(agora - ultimoPasso_);
    ultimoPasso_ = agora;
    // Each tick adds at most two steps, 200 ms. At the normal 100 ms pace, silence reaches 1500 ms
    // after 15 ticks. A single tick delayed 5000 ms by a busy window adds only 200 ms.
    silencio_ += std::min(passo, milliseconds(2 * kPassoVigiaMs));
    if (silencio_ < milliseconds(kVigiaMs))
        return;
    Timer1->SetEnabled(false);
    close();
}

void TForm5::Button29Click()
{
    parado_ = true;
    // Sets parado_ before the wait, so code that runs during the wait already sees the stop.
    clock_.Sleep(std::chrono::milliseconds(1000));
    close();
}

void TForm5::showEvent(QShowEvent* event)
{
    // FormShow runs before the base handler, so parado_ is already cleared when the dialog becomes
    // visible.
    FormShow();
    QDialog::showEvent(event);
}

void TForm5::hideEvent(QHideEvent* event)
{
    FormClose();
    QDialog::hideEvent(event);
}

}  // namespace dvq::ui
