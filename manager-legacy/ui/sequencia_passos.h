#pragma once
// Steps run one after another with a wait after each, on the window thread:
// what used to block the window for seconds now runs from a timer, in the
// same order and with the same waits, and the window stays live between.
#include "platform/clock/clock.h"
#include "platform/vcl/timer.h"

#include <QObject>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace dvq::legacy {

class SequenciaPassos : public QObject {
    Q_OBJECT
public:
    struct Passo {
        std::function<void()> acao;
        int esperaMs = 0;  // after the action, before the next step
        // What the step sends, named for the user when it is never run.
        std::string nome;
    };

    // The waits are measured on `clock`.
    SequenciaPassos(const platform::Clock& clock, QObject* parent = nullptr);

    // Runs the first step now and the others from the timer. A sequence
    // still running is dropped first.
    void Inicia(std::vector<Passo> passos);
    bool Ativa() const { return !passos_.empty() || timer_.Enabled(); }
    // The wait before the next step runs.
    int EsperaAtual() const { return timer_.Interval(); }
    // The timer's tick: runs the next step (and every following one that
    // waits for nothing).
    void Avanca();
    // Drops the steps not run yet and gives the names of those that had one.
    std::vector<std::string> Para();

private:
    platform::vcl::TTimer timer_;
    std::deque<Passo> passos_;
};

}  // namespace dvq::legacy
