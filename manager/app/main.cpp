// DVQManagerR7Q: the controller manager. It starts at its login window, which
// stays the main form for the whole run; the main window it opens runs the
// link to the controller on its own thread.
#include "manager_program.h"

#include "platform/settings/store.h"

#include "platform/vcl/framework_language.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The file dialogs and their questions in the program's language.
    if (!platform::vcl::UseFrameworkLanguage(QLocale(QLocale::Portuguese, QLocale::Brazil)))
        std::fputs("Qt's Portuguese translation was not found: its dialogs will be in English.\n", stderr);
    QApplication::setApplicationName("DVQManager R7Q");
    // The login window is hidden while the main window is up; only closing
    // the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    dvq::ui::ManagerProgram program(platform::settings::Store::Default(), {});
    program.Login().show();
    return QApplication::exec();
}
