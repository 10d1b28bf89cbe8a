#pragma once
// What the live view decoders need of the link thread.
#include <functional>

namespace dvq::ui {

struct LiveViewLink {
    // True once the thread is being ended: long drawing loops stop early.
    std::function<bool()> terminado;
    // Acknowledges the fuelling on show with "(&I)" on the thread's exchange,
    // so that the controller offers its next stored fuelling.
    std::function<void()> confirmaAbastecimento;
};

}  // namespace dvq::ui
