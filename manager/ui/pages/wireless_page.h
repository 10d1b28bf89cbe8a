#pragma once
// The page "Wireless": link quality and signal level of each nozzle's radio.
#include "pictures.h"
#include "por_bico.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QMenu;

namespace dvq::ui {

class LinkControl;

class WirelessPage : public QWidget {
    Q_OBJECT
public:
    explicit WirelessPage(std::function<LinkControl*()> link, QWidget* parent = nullptr);

    void InicializaGraphics();

    // A level picture "LQI" + channel + nozzle or "RSSI" + channel + nozzle
    // was clicked: that point is selected and Popup2 opens at posicao.
    void LQI11Click(const QString& nomeControle, QPoint posicao);
    // "W" turns the selected point's radio on, "w" off.
    void ModoWireless(const std::string& modo);
    std::optional<std::string> PontoSelecionado() const { return ponto_; }
    // How Popup2 opens; tests replace it.
    std::function<void(QMenu&, QPoint)> popupMenu;

    PorBico<ImageBox*> LQI;    // LQI11..LQI84
    PorBico<ImageBox*> RSSI;   // RSSI11..RSSI84
    QMenu* Popup2;

private:
    std::function<LinkControl*()> link_;
    std::optional<std::string> ponto_;
};

}  // namespace dvq::ui
