#pragma once
// TForm5, the progress dialog shown while the link thread reads or writes a
// series of records. It closes itself once the link has been silent for
// 1500 ms after the last report, so that a stalled operation does not leave
// it open. Only the time the window was free to hear a report counts: a
// window that was busy (a loaded computer, a page being laid out) is not a
// silent link.
#include "waiting_dialog.h"

#include "platform/clock/clock.h"
#include "platform/vcl/timer.h"

class QLabel;

namespace dvq::ui {

class TForm5 : public DialogoAguarde {
    Q_OBJECT
public:
    static constexpr int kVigiaMs = 1500;
    // The watchdog's step; a step that comes later than two of these was
    // held up by the window itself and counts as two.
    static constexpr int kPassoVigiaMs = 100;

    explicit TForm5(platform::Clock& clock, QWidget* parent = nullptr);

    void SetMaximo(int maximo);
    // Until the dialog closes, it does not close by itself: for an operation
    // that ends on its own and can be stopped with "Parar" (the card read,
    // whose turns come between the link's polls and may take longer than
    // the watchdog on a busy machine).
    void SemVigia();
    void Progresso(int posicao, const QString& texto, std::uint32_t milissegundos);
    void Conclui();
    int GetMaximo();
    int GetPosicao() const;
    // The last showing was ended with "Parar", not by the operation.
    bool Parado() const { return parado_; }
    // The clock the dialog keeps its time by.
    platform::Clock& Relogio() const { return clock_; }

    void FormShow();
    void FormClose();
    void Timer1Timer();
    void Button29Click();

    QLabel* Label1;
    platform::vcl::TTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    platform::Clock& clock_;
    bool vigia_ = true;
    // The link's silence since the last report, as the window heard it.
    platform::Clock::Tick ultimoPasso_{};
    std::chrono::milliseconds silencio_{0};
    bool parado_ = false;
};

}  // namespace dvq::ui
