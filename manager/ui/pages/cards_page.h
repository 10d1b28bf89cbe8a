#pragma once
// The page "Cartões": the cards the controller knows, and the names of the
// card types.
#include "platform/vcl/string_grid.h"

#include <QString>
#include <QWidget>

#include <array>

class QPushButton;

namespace dvq::ui {

class CardsPage : public QWidget {
    Q_OBJECT
public:
    explicit CardsPage(QWidget* parent = nullptr);

    void InicializaGrids();
    void InicializaArrays();
    void InicializaTagType();
    void SetButtons(bool enabled);

    // The name of each card type by its number; types without one are empty.
    const std::array<QString, 256>& TabelaTipos() const { return tabelaTipos_; }

    platform::vcl::TStringGrid* StringGrid3;
    QPushButton* btAltCard;
    QPushButton* btDelCard;

private:
    std::array<QString, 256> tabelaTipos_;
};

}  // namespace dvq::ui
