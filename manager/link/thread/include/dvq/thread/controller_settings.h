#pragma once
// What the configuration page changes in the controller: its clock (an action
// of the link thread) and the setting of one channel (a conversation while the
// thread is suspended; the controller does not answer it).
#include "dvq/thread/thread_lan.h"

#include <functional>
#include <string>

namespace dvq::link {

struct DataHora {
    int dia = 1, mes = 1, ano = 2000, hora = 0, minuto = 0;
};

class AjustesControlador {
public:
    static constexpr std::uint32_t kTempoRelogio = 1000;
    static constexpr int kEnviosRelogio = 4;
    static constexpr std::string_view kRelogioAceito = "(&H)";

    // fimRelogio: the clock's buttons may be pressed again, with whether the
    // controller took the time; erro: a message in the program's text.
    // `espera` paces the pause before the calendar.
    AjustesControlador(ThreadLan& thread, platform::Clock& espera, std::function<void(bool)> fimRelogio,
                       std::function<void(const std::string&)> erro);

    // User-interface thread.
    void SetClock(const DataHora& quando);
    // Suspends the link thread around the send and resumes it in every case.
    // An identifier sensor's configuration frame, with the thread suspended
    // like a pump's: its reply is not awaited.
    void EnviaSensor(const std::string& comando);
    void EnviaConfiguracao(const std::string& marca, const std::string& canal, const std::string& campo3,
                           const std::string& campo4, const std::string& campo5);

    // The action, inside Synchronize.
    void WriteClock();

private:
    ThreadLan& thread_;
    platform::Clock& espera_;
    std::function<void(bool)> fimRelogio_;
    std::function<void(const std::string&)> erro_;
    DataHora quando_;
};

}  // namespace dvq::link
