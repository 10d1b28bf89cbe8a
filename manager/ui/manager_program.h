#pragma once
// The controller manager's windows wired as the program runs them: the login
// window as the main form, and the main window with its link thread, the
// debug window and the dialogs that it opens at the chosen level. The program
// ends when the main window closes (or the login gives up).
#include "connecting_dialog.h"
#include "debug_window.h"
#include "login_window.h"
#include "main_window.h"
#include "message_dialog.h"
#include "progress_dialog.h"

#include "dvq/thread/card_memory.h"
#include "dvq/transport/link_trace.h"
#include "dvq/transport/tcp_link.h"
#include "platform/settings/store.h"
#include "platform/clock/clock.h"

#include <functional>
#include <memory>

namespace dvq::ui {

class ManagerProgram {
public:
    struct Options {
        platform::Clock& clock = platform::SystemClock::Instance();
        // The controller's TCP port.
        std::uint16_t tcpPort = dvq::link::kPortaControlador;
        // The program's end; the default quits the application.
        std::function<void()> quit;
        // The card slots of a controller with firmware below 2.0.
        int fimMemoriaCartoesAntiga = dvq::link::MemoriaCartoes::kFimMemoriaAntiga;
    };

    ManagerProgram(platform::settings::Store& store, Options options, std::unique_ptr<TForm7> dialog = nullptr);
    ~ManagerProgram();

    TForm4& Login() { return *login_; }
    // Null until the login has opened it.
    TForm1* MainWindow() { return mainWindow_.get(); }
    TfrmDebug& Debug() { return *debug_; }
    TForm6& Conectando() { return conectando_; }
    TForm5& Progresso() { return progresso_; }
    TForm7& Dialog() { return *dialog_; }

private:
    void OpenMainWindow(NivelAcesso nivel);
    void Quit();

    Options options_;
    dvq::link::LinkTrace trace_;
    std::unique_ptr<TForm7> dialog_;
    TForm5 progresso_;
    TForm6 conectando_;
    std::unique_ptr<TfrmDebug> debug_;
    std::unique_ptr<TForm1> mainWindow_;
    std::unique_ptr<TForm4> login_;
};

}  // namespace dvq::ui
