#include "pages/cards_page.h"

#include "grid_lines.h"
#include "pages/page_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace dvq::ui {

CardsPage::CardsPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    StringGrid3 = NovaGrade(this, "StringGrid3");
    layout->addWidget(StringGrid3, 1);
    auto* buttons = new QHBoxLayout;
    btAltCard = new QPushButton("Alterar", this);
    btDelCard = new QPushButton("Apagar", this);
    buttons->addStretch();
    buttons->addWidget(btAltCard);
    buttons->addWidget(btDelCard);
    layout->addLayout(buttons);
}

void CardsPage::InicializaGrids()
{
    LimpaGrade(*StringGrid3);
    Titulos(*StringGrid3, {U("Índice"), U("Identificação"), "Tipo", "B", "T", "L", "T1-Inicio", "T1-Fim",
                           "T2-Inicio", "T2-Fim"});
}

void CardsPage::InicializaArrays()
{
    tabelaTipos_.fill(QString());
}

void CardsPage::InicializaTagType()
{
    static constexpr const char* kTipos[15] = {
        "TAG Veículo",         "TAG Máquina de lavar", "Reservado",           "Cliente Nível 1",
        "Cliente Nível 2",     "Cliente Nível 3",      "Funcionário Nível 1", "Funcionário Nível 2",
        "Funcionário Nível 3", "Funcionário Nível 4",  "Funcionário Nível 5", "Funcionário Nível 6",
        "Gerente Nível 1",     "Gerente Nível 2",      "Controle Total"};
    for (int tipo = 1; tipo <= 15; ++tipo)
        tabelaTipos_[tipo] = U(kTipos[tipo - 1]);
}

void CardsPage::SetButtons(bool enabled)
{
    for (QPushButton* botao : {btAltCard, btDelCard})
        botao->setEnabled(enabled);
}

}  // namespace dvq::ui
