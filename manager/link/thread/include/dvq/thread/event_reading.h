#pragma once
// The event read: the event pointer (with the link thread suspended), then
// one event per turn from (pointer - count - 1) mod 8192 up to the slot just
// before the pointer. A slot whose reply does not come or does not check is
// asked again; after kEnviosEvento tries in a row the read ends and says so.
#include "dvq/thread/reading_window.h"
#include "dvq/thread/thread_lan.h"

#include <string>

namespace dvq::link {

class LeituraEventos {
public:
    static constexpr std::uint32_t kTempoPonteiro = 1000;
    static constexpr int kEnviosPonteiro = 3;
    static constexpr std::uint32_t kTempoEvento = 1500;
    static constexpr std::uint32_t kTempoTexto = 1000;
    static constexpr int kEnviosTexto = 2;
    static constexpr int kEnviosEvento = 5;
    // "Ler todos": the whole ring from the pointer round to it.
    static constexpr int kTodos = 8191;

    // Registers the action of request 5 on thread.
    LeituraEventos(ThreadLan& thread, EventsWindow& window);

    // User-interface thread: suspends the link thread for the pointer read
    // and resumes it in every case. False when the pointer could not be read
    // (and the error was shown): no read runs.
    bool StartReadEvents(int count);
    // The user left the read.
    void StopReadEvents();

    // The action, inside Synchronize.
    void ReadEvents();

    // These talk on the thread's exchange: inside an action or while the
    // thread is suspended.
    int ReadPointPos();
    std::string ReadTxtEvent(long codigo);

    int Proximo() const { return evento_; }

private:
    ThreadLan& thread_;
    EventsWindow& window_;
    int evento_ = 0;
    int lidos_ = 0;
    // Slots to read in all, and failed tries of the slot being read.
    int total_ = 0;
    int falhas_ = 0;
};

}  // namespace dvq::link
