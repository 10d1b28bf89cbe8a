// DVQManager: the older controller manager, one window on a serial line.
#include "pista.h"

#include "platform/clock/clock.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("DVQ Manager");
    dvq::legacy::Tpista pista({platform::SystemClock::Instance(), {}, {}, {}, {}});
    pista.show();
    return QApplication::exec();
}
