/*
 * Runs queued steps on the window thread: each Avanca stops the timer, then runs steps until one
 * asks for a wait, which arms the timer to call Avanca again. Inicia replaces the queue and starts
 * at once; Para empties it.
 */
#include "sequencia_passos.h"

namespace dvq::legacy {

SequenciaPassos::SequenciaPassos(const platform::Clock& clock, QObject* parent)
    : QObject(parent), timer_(this, &clock)
{
    timer_.SetEnabled(false);
    timer_.OnTimer = [this] { Avanca(); };
}

void SequenciaPassos::Inicia(std::vector<Passo> passos)
{
    timer_.SetEnabled(false);
    passos_.assign(passos.begin(), passos.end());
    Avanca();
}

std::vector<std::string> SequenciaPassos::Para()
{
    timer_.SetEnabled(false);
    std::vector<std::string> nomes;
    for (const Passo& passo : passos_)
        if (!passo.nome.empty())
            nomes.push_back(passo.nome);
    passos_.clear();
    return nomes;
}

void SequenciaPassos::Avanca()
{
    timer_.SetEnabled(false);
    while (!passos_.empty()) {
        // The step leaves the queue before its action runs, so Para called from inside that action
        // does not name it.
        Passo passo = std::move(passos_.front());
        passos_.pop_front();
        if (passo.acao)
            passo.acao();
        // Steps A (wait 0), B (1000), C (0): A and B run now, C a second later, and then the queue
        // is empty with the timer off.
        if (passo.esperaMs > 0) {
            timer_.SetInterval(passo.esperaMs);
            timer_.SetEnabled(true);
            return;
        }
    }
}

}  // namespace dvq::legacy
