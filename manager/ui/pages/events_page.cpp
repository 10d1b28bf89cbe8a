#include "pages/events_page.h"

#include "dvq/protocol/event_names.h"
#include "grid_lines.h"
#include "pages/page_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace dvq::ui {

EventsPage::EventsPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    StringEvents = NovaGrade(this, "StringEvents");
    layout->addWidget(StringEvents, 1);
    auto* buttons = new QHBoxLayout;
    const char* captions[5] = {"Ler todos", "Ler últimos 1000", "Ler últimos 500", "Ler últimos 100",
                               "Ler últimos 50"};
    for (int i = 0; i < 5; ++i) {
        BotoesEventos[i] = new QPushButton(U(captions[i]), this);
        buttons->addWidget(BotoesEventos[i]);
    }
    buttons->addStretch();
    Button17 = new QPushButton("Salvar", this);
    Button32 = new QPushButton("Abrir", this);
    buttons->addWidget(Button17);
    buttons->addWidget(Button32);
    layout->addLayout(buttons);
}

void EventsPage::InicializaGrids()
{
    LimpaGrade(*StringEvents);
    // The tenth, untitled column keeps each event's whole reply.
    Titulos(*StringEvents, {U("Número"), "Vr.", "Data/Hora", "Evento", "P1", "P2", "P3", "P4", "P5", ""});
}

void EventsPage::InicializaEventos()
{
    tabelaEventos_.clear();
    for (std::string_view nome : protocol::NomesEventos())
        tabelaEventos_.emplace_back(nome);
}

void EventsPage::SetButtons(bool enabled)
{
    for (QPushButton* botao : BotoesEventos)
        botao->setEnabled(enabled);
    Button17->setEnabled(enabled);
}

}  // namespace dvq::ui
