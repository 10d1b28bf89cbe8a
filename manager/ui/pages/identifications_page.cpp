/*
 * Builds the identifications page as a single margin-free grid; InicializaGrids empties it and
 * writes the title row, which also sets its six columns.
 */
#include "pages/identifications_page.h"

#include "grid_lines.h"
#include "pages/page_parts.h"

#include <QVBoxLayout>

namespace dvq::ui {

IdentificationsPage::IdentificationsPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GridID = NovaGrade(this, "GridID");
    layout->addWidget(GridID);
}

void IdentificationsPage::InicializaGrids()
{
    LimpaGrade(*GridID);
    Titulos(*GridID, {U("Código do cartão"), "Sensor", U("Horário"), "Data", "Nome", "Imagem"});
}

}  // namespace dvq::ui
