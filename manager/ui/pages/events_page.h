#pragma once
// The page "Eventos": the controller's event log read into a grid, and the
// names of its events.
#include "platform/vcl/string_grid.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QPushButton;

namespace dvq::ui {

class EventsPage : public QWidget {
    Q_OBJECT
public:
    explicit EventsPage(QWidget* parent = nullptr);

    void InicializaGrids();
    void InicializaEventos();
    void SetButtons(bool enabled);

    const std::vector<std::string>& TabelaEventos() const { return tabelaEventos_; }

    platform::vcl::TStringGrid* StringEvents;
    std::array<QPushButton*, 5> BotoesEventos;   // Button12..Button16
    QPushButton* Button17;
    QPushButton* Button32;

private:
    std::vector<std::string> tabelaEventos_;
};

}  // namespace dvq::ui
