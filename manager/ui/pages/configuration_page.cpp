#include "pages/configuration_page.h"

#include "pages/page_parts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dvq::ui {

namespace {

QStringList Numeros(int from, int to)
{
    QStringList lista;
    for (int n = from; n <= to; ++n)
        lista << QString("%1").arg(n, 2, 10, QChar('0'));
    return lista;
}

}  // namespace

ConfigurationPage::ConfigurationPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);

    auto* clock = new QGroupBox(U("Relógio"), this);
    auto* clockLayout = new QGridLayout(clock);
    ComboDia = new QComboBox(clock);
    ComboDia->addItems(Numeros(1, 31));
    ComboMes = new QComboBox(clock);
    ComboMes->addItems(Numeros(1, 12));
    ComboAno = new QComboBox(clock);
    ComboAno->addItems(Numeros(9, 16));
    ComboHora = new QComboBox(clock);
    ComboHora->addItems(Numeros(0, 23));
    ComboMinuto = new QComboBox(clock);
    ComboMinuto->addItems(Numeros(0, 59));
    clockLayout->addWidget(new QLabel("Data", clock), 0, 0);
    clockLayout->addWidget(ComboDia, 0, 1);
    clockLayout->addWidget(ComboMes, 0, 2);
    clockLayout->addWidget(ComboAno, 0, 3);
    clockLayout->addWidget(new QLabel("Hora", clock), 1, 0);
    clockLayout->addWidget(ComboHora, 1, 1);
    clockLayout->addWidget(ComboMinuto, 1, 2);
    Button19 = new QPushButton("Atualizar", clock);
    Button23 = new QPushButton(U("Utilizar horário do PC"), clock);
    clockLayout->addWidget(Button19, 2, 0, 1, 2);
    clockLayout->addWidget(Button23, 2, 2, 1, 2);
    clockLayout->setRowStretch(3, 1);

    auto* channel = new QGroupBox("Canal", this);
    auto* channelLayout = new QGridLayout(channel);
    ComboBox18 = new QComboBox(channel);
    ComboBox18->addItems({"W - Wayne", "G - Gilbarco", "A - Aspro Develco", "B - Aspro ABL", "T - Tokheim",
                          "N - Millenium", "M - Minnow", "L - Galileu", "K - Compac Knox", "C - Compac Agira",
                          "D - Daruma", "E - Eletrogas", "F - Falha", "P - Pignone", "R - Rifran", "s - Sulzer",
                          "S - Stratema", "8 - G-180", "r - Real Tec", "H - Hora/Data", "I - Tagorvex",
                          "a - Aspirador"});
    ComboBox17 = new QComboBox(channel);
    ComboBox17->addItems(Numeros(1, 8));
    ComboBox14 = new QComboBox(channel);
    ComboBox14->addItems({"3A", "3E", "2A", "2E"});
    ComboBox15 = new QComboBox(channel);
    ComboBox15->addItems(Numeros(1, 4));
    ComboBox16 = new QComboBox(channel);
    ComboBox16->addItems(Numeros(1, 4));
    Label18 = new QLabel(U("Cód. Vírgula"), channel);
    Label19 = new QLabel(U("Endereço"), channel);
    Label20 = new QLabel("Num. de Bicos", channel);
    channelLayout->addWidget(new QLabel("Tipo", channel), 0, 0);
    channelLayout->addWidget(ComboBox18, 0, 1);
    channelLayout->addWidget(new QLabel("Canal", channel), 1, 0);
    channelLayout->addWidget(ComboBox17, 1, 1);
    channelLayout->addWidget(Label18, 2, 0);
    channelLayout->addWidget(ComboBox14, 2, 1);
    channelLayout->addWidget(Label19, 3, 0);
    channelLayout->addWidget(ComboBox15, 3, 1);
    channelLayout->addWidget(Label20, 4, 0);
    channelLayout->addWidget(ComboBox16, 4, 1);
    Button24 = new QPushButton("Envia", channel);
    channelLayout->addWidget(Button24, 5, 1);
    channelLayout->setRowStretch(6, 1);

    auto* read = new QVBoxLayout;
    memoConfig = new QPlainTextEdit(this);
    memoConfig->setReadOnly(true);
    auto* readButtons = new QHBoxLayout;
    Button25 = new QPushButton(U("Ler Configuração"), this);
    Button18 = new QPushButton("Limpa", this);
    readButtons->addWidget(Button25);
    readButtons->addWidget(Button18);
    read->addWidget(memoConfig, 1);
    read->addLayout(readButtons);

    layout->addWidget(clock);
    layout->addWidget(channel);
    layout->addLayout(read, 1);
}

void ConfigurationPage::InicializaGraphics()
{
    for (QComboBox* lista : {ComboHora, ComboMinuto, ComboDia, ComboMes, ComboAno})
        lista->setCurrentIndex(0);
}

void ConfigurationPage::SetButtons(bool enabled)
{
    for (QPushButton* botao : {Button18, Button19, Button23, Button24, Button25})
        botao->setEnabled(enabled);
}

}  // namespace dvq::ui
