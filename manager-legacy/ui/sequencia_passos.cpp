#include "sequencia_passos.h"

namespace dvq::legacy {

SequenciaPassos::SequenciaPassos(QObject* parent) : QObject(parent), timer_(this)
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

void SequenciaPassos::Avanca()
{
    timer_.SetEnabled(false);
    while (!passos_.empty()) {
        Passo passo = std::move(passos_.front());
        passos_.pop_front();
        if (passo.acao)
            passo.acao();
        if (passo.esperaMs > 0) {
            timer_.SetInterval(passo.esperaMs);
            timer_.SetEnabled(true);
            return;
        }
    }
}

}  // namespace dvq::legacy
