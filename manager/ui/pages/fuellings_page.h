#pragma once
// The page "Abastecimentos": the welcome panel or the grid of fuellings, the
// fuellings in progress with their tags, and the pump and identifier state
// of every nozzle.
#include "pictures.h"
#include "por_bico.h"

#include "platform/vcl/string_grid.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace dvq::ui {

class TForm10;

class FuellingsPage : public QWidget {
    Q_OBJECT
public:
    // detalhes shows a fuelling field by field on a double click.
    explicit FuellingsPage(TForm10& detalhes, QWidget* parent = nullptr);

    void InicializaGrids();
    void InicializaGraphics();

    // A fuelling reply as the next line of GridAb.
    void FormatAb(const QString& resposta);
    void GridAbDblClick();
    void CheckBox2Click();

    QWidget* Panel23;
    QWidget* Panel11;
    QWidget* PanelBemVindo;
    QLabel* Label44;
    QLabel* Image46;
    QLabel* Image11;
    platform::vcl::TStringGrid* GridAb;
    platform::vcl::TStringGrid* GridVs;
    QCheckBox* CheckBox2;
    PorBico<ImageBox*> st;       // pump status pictures st1..st32
    PorBico<ImageBox*> tagSt;    // identifier status pictures

private:
    TForm10& detalhes_;
};

}  // namespace dvq::ui
