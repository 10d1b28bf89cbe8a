#pragma once
// The configuration reads: the pump channels ("&R") and the identifiers
// ("?R"), each a run of frames that goes line by line into an output text.
// The history read asks for both when it stops, so that the history text
// ends with the controller's configuration.
#include "dvq/thread/reading_window.h"
#include "dvq/thread/thread_lan.h"

namespace dvq::link {

class LeituraConfiguracao {
public:
    static constexpr std::uint32_t kTempoConfiguracao = 2000;

    // Registers the actions of requests 8 and 9 on thread.
    explicit LeituraConfiguracao(ThreadLan& thread);

    // User-interface thread: the output text and the request.
    void LeConfiguracao(TextWindow& saida);
    void LeConfiguracaoTgx(TextWindow& saida);

    // The actions, inside Synchronize.
    void ReadConfig();
    void ReadConfigTgx();

private:
    void Le(const char* titulo, const std::string& comando, Pedido pedido);

    ThreadLan& thread_;
    TextWindow* saida_ = nullptr;
};

}  // namespace dvq::link
