// TRZ, the serial line analyzer.
#include "analyzer/app/trz_app.h"
#include "platform/mfc/qt/qt_dialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    std::vector<std::string> arguments(argv, argv + argc);
    platform::mfc::QtDialogs dialogs([] { return QApplication::activeWindow(); });
    platform::mfc::SetDialogs(&dialogs);
    analyzer::StartupServices services;
    analyzer::CTrzApp app(services);
    const int code = app.Run(arguments);
    platform::mfc::SetDialogs(nullptr);
    return code;
}
