#include "pages/wireless_page.h"

#include "pages/page_parts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>

namespace dvq::ui {

WirelessPage::WirelessPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    for (bool sinal : {false, true}) {
        auto* box = new QGroupBox(sinal ? "Sinal (RSSI)" : "Qualidade do link (LQI)", this);
        auto* grid = new QGridLayout(box);
        FillNozzleGrid(grid, box, [&, sinal](int k) {
            auto* figura = new ImageBox(box);
            figura->setObjectName(NomePonto(sinal ? "RSSI" : "LQI", k, false));
            (sinal ? RSSI : LQI)[k] = figura;
            return figura;
        });
        layout->addWidget(box);
    }
    Popup2 = new QMenu(this);
    Popup2->addAction("Habilitar Wireless");
    Popup2->addAction("Desabilitar Wireless");
}

void WirelessPage::InicializaGraphics()
{
    for (auto* figuras : {&LQI, &RSSI})
        for (ImageBox* figura : *figuras)
            figura->SetPicture(Figura::Wifi0);
}

}  // namespace dvq::ui
