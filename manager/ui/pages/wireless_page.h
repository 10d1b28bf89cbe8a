#pragma once
// The page "Wireless": link quality and signal level of each nozzle's radio.
#include "pictures.h"
#include "por_bico.h"

#include <QWidget>

class QMenu;

namespace dvq::ui {

class WirelessPage : public QWidget {
    Q_OBJECT
public:
    explicit WirelessPage(QWidget* parent = nullptr);

    void InicializaGraphics();

    PorBico<ImageBox*> LQI;    // LQI11..LQI84
    PorBico<ImageBox*> RSSI;   // RSSI11..RSSI84
    QMenu* Popup2;
};

}  // namespace dvq::ui
