/*
 * Builds the wireless page as two 8 by 4 grids of level pictures, link quality and signal; a click
 * on a picture selects that nozzle point and opens a menu whose two entries send the wireless on
 * or off mode command to the selected point through the link.
 */
#include "pages/wireless_page.h"

#include "link_control.h"
#include "pages/diagnostics_page.h"
#include "pages/page_parts.h"

#include "dvq/protocol/commands.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>

namespace dvq::ui {

WirelessPage::WirelessPage(std::function<LinkControl*()> link, QWidget* parent)
    : QWidget(parent), link_(std::move(link))
{
    auto* layout = new QHBoxLayout(this);
    // Runs twice, LQI and then RSSI; each picture gets a name such as "LQI42" or "RSSI42" without
    // the C and E letters, which LQI11Click later parses back.
    for (bool sinal : {false, true}) {
        auto* box = new QGroupBox(sinal ? "Sinal (RSSI)" : "Qualidade do link (LQI)", this);
        auto* grid = new QGridLayout(box);
        FillNozzleGrid(grid, box, [&, sinal](int k) {
            auto* figura = new ImageBox(box);
            figura->setObjectName(NomePonto(sinal ? "RSSI" : "LQI", k, false));
            (sinal ? RSSI : LQI)[k] = figura;
            connect(figura, &ImageBox::clicked, this,
                    [this](ImageBox* self, QPoint posicao) { LQI11Click(self->objectName(), posicao); });
            return figura;
        });
        layout->addWidget(box);
    }
    Popup2 = new QMenu(this);
    connect(Popup2->addAction("Habilitar Wireless"), &QAction::triggered, this, [this] { ModoWireless("W"); });
    connect(Popup2->addAction("Desabilitar Wireless"), &QAction::triggered, this, [this] { ModoWireless("w"); });
    popupMenu = [](QMenu& menu, QPoint posicao) { menu.popup(posicao); };
}

void WirelessPage::LQI11Click(const QString& nomeControle, QPoint posicao)
{
    // "LQI" + c + e: the 4th and 5th characters; "RSSI" + c + e: the 5th and 6th.
    const int inicio = nomeControle.startsWith("RSSI") ? 4 : 3;
    const QString ponto = nomeControle.mid(inicio, 2);
    if (ponto.size() != 2 || !ponto[0].isDigit() || !ponto[1].isDigit())
        return;
    ponto_ = CodigoDoPonto(ponto[0], ponto[1]);
    popupMenu(*Popup2, posicao);
}

void WirelessPage::ModoWireless(const std::string& modo)
{
    LinkControl* link = link_ ? link_() : nullptr;
    // No command is sent without a link or before any point was selected; a rejected click leaves
    // the earlier selection in place.
    if (link == nullptr || !ponto_)
        return;
    link->EnviaComando(protocol::ComandoModo(*ponto_, modo), kTempoModo);
}

void WirelessPage::InicializaGraphics()
{
    // Every picture of both grids goes back to level 0.
    for (auto* figuras : {&LQI, &RSSI})
        for (ImageBox* figura : *figuras)
            figura->SetPicture(Figura::Wifi0);
}

}  // namespace dvq::ui
