// TRZ, the serial line analyzer.
#include "analyzer/app/driver_startup_services.h"
#include "analyzer/app/trz_app.h"
#include "platform/devices/device.h"
#include "platform/paths/program_dir.h"
#include "platform/mfc/qt/qt_dialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    std::vector<std::string> arguments(argv, argv + argc);
    // The dialogs must be installed before the application object can show any message box. They
    // are removed again before main returns, while the QtDialogs object still exists.
    platform::mfc::QtDialogs dialogs([] { return QApplication::activeWindow(); });
    platform::mfc::SetDialogs(&dialogs);
    const auto programDir = platform::paths::ProgramDir();
    // When the program's folder is unknown, the drivers folder falls back to "./drivers".
    analyzer::DriverStartupServices services(platform::settings::Store::Default(),
                                             programDir.value_or(".") + "/drivers",
                                             platform::devices::RuntimeFolder());
    analyzer::CTrzApp app(services);
    const int code = app.Run(arguments);
    platform::mfc::SetDialogs(nullptr);
    return code;
}
