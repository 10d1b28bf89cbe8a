// DVQManager: the older controller manager, one window on a serial line.
#include "pista.h"

#include "platform/clock/clock.h"
#include "platform/vcl/framework_language.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The file dialogs and their questions in the program's language.
    if (!platform::vcl::UseFrameworkLanguage(QLocale(QLocale::Portuguese, QLocale::Brazil)))
        std::fputs("Qt's Portuguese translation was not found: its dialogs will be in English.\n", stderr);
    QApplication::setApplicationName("DVQ Manager");
    dvq::legacy::Tpista pista({platform::SystemClock::Instance(), {}, {}, {}, {}});
    pista.show();
    return QApplication::exec();
}
