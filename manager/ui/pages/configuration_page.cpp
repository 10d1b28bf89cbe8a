/*
 * Builds the "Configuração" page and turns its clicks into requests on the link that link_
 * returns. The link is asked for anew on every action, so each action does nothing while no link
 * exists. The clock's two buttons go through SetClock, which disables them until RelogioAtualizado
 * reports the controller's answer. The channel send takes a short prefix of each combo's text, and
 * the type chosen in ComboBox18 swaps the labels and lists of three other combos. A configuration
 * read hands the page itself to the link, whose lines then arrive through AdicionaTexto into the
 * read-only memo.
 */
#include "pages/configuration_page.h"

#include "message_dialog.h"

#include "link_control.h"
#include "pages/page_parts.h"

#include "platform/text/cp1252.h"

#include <QDate>
#include <QDateTime>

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

// Zero-padded two-digit strings for every number from from to to inclusive, so Numeros(1, 4) gives
// 01, 02, 03, 04; the list is empty when from exceeds to.
QStringList Numeros(int from, int to)
{
    QStringList lista;
    for (int n = from; n <= to; ++n)
        lista << QString("%1").arg(n, 2, 10, QChar('0'));
    return lista;
}

}  // namespace

ConfigurationPage::ConfigurationPage(TForm7& dialog, std::function<LinkControl*()> link, QWidget* parent)
    : QWidget(parent), dialog_(dialog), link_(std::move(link))
{
    auto* layout = new QHBoxLayout(this);

    auto* clock = new QGroupBox(U("Relógio"), this);
    auto* clockLayout = new QGridLayout(clock);
    ComboDia = new QComboBox(clock);
    ComboDia->addItems(Numeros(1, 31));
    ComboMes = new QComboBox(clock);
    ComboMes->addItems(Numeros(1, 12));
    ComboAno = new QComboBox(clock);
    // The year list starts at 09 and ends at the last two digits of the current year plus
    // kAnosAdiante; when that sum ends in 35, it runs 09 to 35.
    ComboAno->addItems(Numeros(9, (QDate::currentDate().year() + kAnosAdiante) % 100));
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
    // Only the first character of each entry is sent, and it is case sensitive: s and S, r and R,
    // a and A are different codes.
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

    connect(Button19, &QPushButton::clicked, this, [this] { Button19Click(); });
    connect(Button23, &QPushButton::clicked, this, [this] { Button23Click(); });
    connect(Button24, &QPushButton::clicked, this, [this] { Button24Click(); });
    connect(Button25, &QPushButton::clicked, this, [this] { Button25Click(); });
    connect(Button18, &QPushButton::clicked, this, [this] { Button18Click(); });
    connect(ComboBox18, &QComboBox::currentTextChanged, this, [this] { ComboBox18Change(); });
}

void ConfigurationPage::InicializaGraphics()
{
    // Index 0 of each list puts the clock at day 01, month 01, year 09, 00:00.
    for (QComboBox* lista : {ComboHora, ComboMinuto, ComboDia, ComboMes, ComboAno})
        lista->setCurrentIndex(0);
}

void ConfigurationPage::SetButtons(bool enabled)
{
    // Only the buttons change; the combos stay usable whatever enabled is.
    for (QPushButton* botao : {Button18, Button19, Button23, Button24, Button25})
        botao->setEnabled(enabled);
}

void ConfigurationPage::SetClock(int dia, int mes, int ano, int hora, int minuto)
{
    // link_ may be empty or return null; either way nothing is sent and the buttons stay as they
    // were.
    LinkControl* link = link_ ? link_() : nullptr;
    if (link == nullptr)
        return;
    // Both clock buttons stay disabled until RelogioAtualizado or SetButtons enables them again.
    Button19->setEnabled(false);
    Button23->setEnabled(false);
    link->SetClock(dia, mes, ano, hora, minuto);
}

// Adds 2000 to the two-digit year, so 09 becomes 2009 and SetClock receives a four-digit year, as
// it does from Button23Click.
void ConfigurationPage::Button19Click()
{
    // Only two digits of the year reach the controller.
    SetClock(ComboDia->currentText().toInt(), ComboMes->currentText().toInt(), 2000 + ComboAno->currentText().toInt(),
             ComboHora->currentText().toInt(), ComboMinuto->currentText().toInt());
}

void ConfigurationPage::Button23Click()
{
    // The PC's local time is read once, so the date and time fields come from the same instant.
    const QDateTime agora = QDateTime::currentDateTime();
    SetClock(agora.date().day(), agora.date().month(), agora.date().year(), agora.time().hour(),
             agora.time().minute());
}

void ConfigurationPage::RelogioAtualizado(bool aceito)
{
    Button19->setEnabled(true);
    Button23->setEnabled(true);
    // The clock buttons are enabled again before the result is shown, whether or not the
    // controller accepted it.
    if (aceito)
        dialog_.ShowDialog(U("Relógio da DVQ atualizado."), kInformacao, kBotaoOk);
    else
        dialog_.ShowDialog(U("A DVQ não confirmou o novo horário."), kErro, kBotaoOk);
}

void ConfigurationPage::Button24Click()
{
    LinkControl* link = link_ ? link_() : nullptr;
    if (link == nullptr)
        return;
    // inicio keeps the first n characters and converts them from UTF-8 to CP1252: "G - Gilbarco"
    // gives "G", "3A" stays "3A", and "10 segundos" gives "10".
    const auto inicio = [](const QComboBox* lista, int n) {
        return platform::text::Utf8ToCp1252(lista->currentText().left(n).toStdString());
    };
    // The five fields follow the combos in the order type, channel, then the three whose meaning
    // ComboBox18Change sets through the labels.
    link->EnviaConfiguracao(inicio(ComboBox18, 1), inicio(ComboBox17, 2), inicio(ComboBox14, 2),
                            inicio(ComboBox15, 2), inicio(ComboBox16, 2));
}

void ConfigurationPage::ComboBox18Change()
{
    const QString tipo = ComboBox18->currentText();
    // Nothing changes while the combo has no text.
    if (tipo.isEmpty())
        return;
    // Each list is rebuilt, set to its first item and enabled, so a choice made under one type
    // never carries over to another.
    const auto preenche = [](QComboBox* lista, const QStringList& itens) {
        lista->clear();
        lista->addItems(itens);
        lista->setCurrentIndex(0);
        lista->setEnabled(true);
    };
    // Only one entry starts with uppercase I; every other type, lowercase ones included, takes the
    // else branch.
    if (tipo[0] == 'I') {
        Label18->setText(U("Endereço"));
        Label19->setText("Tempo");
        Label20->setText(U("Função"));
        preenche(ComboBox14, Numeros(1, 4));
        preenche(ComboBox15, {"10 segundos", "20 segundos", "30 segundos"});
        preenche(ComboBox16, {"FE", "EA", "E8", "F2", "FA"});
    } else {
        Label18->setText(U("Cód. Vírgula"));
        Label19->setText(U("Endereço"));
        Label20->setText("Num. de Bicos");
        preenche(ComboBox14, {"3A", "3E", "2A", "2E"});
        preenche(ComboBox15, Numeros(1, 4));
        preenche(ComboBox16, Numeros(1, 4));
    }
}

void ConfigurationPage::Button25Click()
{
    // The page is handed over as the TextWindow, so the read's lines come back through
    // AdicionaTexto.
    if (LinkControl* link = link_ ? link_() : nullptr)
        link->LeConfiguracoes(*this);
}

void ConfigurationPage::Button18Click() { memoConfig->clear(); }

void ConfigurationPage::AdicionaTexto(const std::string& linha)
{
    // Each line is converted from CP1252 to UTF-8 and appended as its own paragraph; earlier lines
    // stay until Button18Click clears the memo.
    memoConfig->appendPlainText(QString::fromStdString(platform::text::Cp1252ToUtf8(linha)));
}

}  // namespace dvq::ui
