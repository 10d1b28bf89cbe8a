// DVQManagerR7Q: the controller manager. It starts at its login window, which
// stays the main form for the whole run; the main window it opens runs the
// link to the controller on its own thread.
#include "debug_window.h"
#include "login_window.h"
#include "main_window.h"
#include "message_dialog.h"

#include "dvq/link/link_trace.h"
#include "platform/settings/store.h"
#include "platform/vcl/clock.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("DVQManager R7Q");
    // The login window is hidden while the main window is up; only closing
    // the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    auto& clock = platform::vcl::SystemClock::Instance();
    dvq::link::LinkTrace trace(clock);
    dvq::ui::TForm7 dialog;
    auto debug = std::make_unique<dvq::ui::TfrmDebug>();
    std::unique_ptr<dvq::ui::TForm1> mainWindow;

    dvq::ui::TForm4 login(dvq::ui::LoginEnvironment{
        clock,
        dialog,
        dvq::ui::ManagerSettings::Load(platform::settings::Store::Default()),
        [&](dvq::ui::NivelAcesso nivel) {
            // A fresh debug window receives the trace from here on.
            debug = std::make_unique<dvq::ui::TfrmDebug>();
            debug->Attach(trace);
            mainWindow = std::make_unique<dvq::ui::TForm1>(nivel, trace, dialog, clock);
            mainWindow->onClosed = [&] {
                login.close();
                QApplication::quit();
            };
            if (nivel == dvq::ui::kTecnicoDebug)
                debug->show();
            mainWindow->show();
        },
        [] { QApplication::quit(); },
    });
    login.show();
    const int result = QApplication::exec();
    mainWindow.reset();
    return result;
}
