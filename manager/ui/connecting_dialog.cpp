/*
 * Drives the dialog shown while a link opens, with three stages, each a label and a picture.
 * SetEtapa greys or whitens the labels, and EtapaConcluida sets a stage's picture and moves the
 * progress bar. Finishing stage 3 calls Conectado, which stores the connection time. Timer2 then
 * shows the elapsed time each second and closes the dialog after kFecha. showEvent resets the
 * stages, and hideEvent stops both timers.
 */
#include "connecting_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dvq::ui {

namespace {

constexpr auto kAtiva = "color: white;";
constexpr auto kInativa = "color: rgb(128, 128, 128);";

// Formats hours, minutes and seconds with two digits each; for example, 3,725,000 ms gives
// "01:02:05".
QString TextoDuracao(std::chrono::milliseconds duracao)
{
    const auto segundos = duracao.count() / 1000;
    return QString("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QChar('0'))
        .arg(segundos / 60 % 60, 2, 10, QChar('0'))
        .arg(segundos % 60, 2, 10, QChar('0'));
}

}  // namespace

TForm6::TForm6(platform::Clock& clock, QWidget* parent) : QDialog(parent), clock_(clock)
{
    setWindowTitle("DVQManager - Aguarde");
    // White labels on a dark panel, as the stages are drawn.
    setStyleSheet("QDialog { background-color: rgb(40, 60, 90); }");
    Label2 = new QLabel(QString::fromUtf8("Inicializando comunicação"), this);
    Label3 = new QLabel(QString::fromUtf8("Lendo número de série"), this);
    Label4 = new QLabel(QString::fromUtf8("Lendo dados da automação"), this);
    Image7 = new ImageBox(this);
    Image6 = new ImageBox(this);
    Image5 = new ImageBox(this);
    Label1 = new QLabel("Aguarde", this);
    Label1->setStyleSheet(kAtiva);
    Button1 = new QPushButton("Ocultar", this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);

    auto* stages = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        stages->addWidget(Images()[i], i, 0);
        stages->addWidget(Labels()[i], i, 1);
    }
    stages->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(stages);
    layout->addStretch();
    layout->addWidget(ProgressBar1);
    layout->addLayout(bottom);

    Timer1 = new platform::vcl::TTimer(this);
    Timer1->SetInterval(500);
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Timer2 = new platform::vcl::TTimer(this);
    Timer2->SetInterval(1000);
    Timer2->SetEnabled(false);
    Timer2->OnTimer = [this] { Timer2Timer(); };

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm6::SetEtapa(int etapa)
{
    // The stages below etapa are drawn active; SetEtapa(2) whitens stages 1 and 2 and greys stage
    // 3.
    for (int i = 0; i < 3; ++i)
        Labels()[i]->setStyleSheet(i < etapa ? kAtiva : kInativa);
    etapa_ = etapa;
}

void TForm6::SetTextoEtapa(int etapa, const QString& texto)
{
    if (etapa >= 1 && etapa <= 3)
        Labels()[etapa - 1]->setText(texto);
}

void TForm6::EtapaConcluida(int etapa, bool sucesso)
{
    if (etapa < 1 || etapa > 3)
        return;
    Images()[etapa - 1]->SetPicture(sucesso ? Figura::EtapaConcluida : Figura::EtapaFalhou);
    // 100 / 3 is 33, so stages 1, 2 and 3 put the bar at 34, 67 and 100.
    ProgressBar1->setValue(etapa * (ProgressBar1->maximum() / 3) + 1);
    // Stage 3 always ends the wait as connected. A failed stage 1 closes the dialog, and a failed
    // stage 2 only changes its picture.
    if (etapa == 3)
        Conectado(true);
    else if (etapa == 1 && !sucesso)
        Conectado(false);
}

void TForm6::Conectado(bool sucesso)
{
    Timer1->SetEnabled(false);
    ProgressBar1->setValue(100);
    if (sucesso) {
        conexao_ = clock_.Now();
        // With the one-second timer, "Ocultar" appears at the first tick and the dialog closes at
        // about the sixth.
        Timer2->SetEnabled(true);
    } else {
        close();
    }
}

void TForm6::FormShow()
{
    resize(492, 305);
    ProgressBar1->setValue(0);
    Button1->hide();
    Timer2->SetEnabled(false);
    for (ImageBox* image : Images())
        image->SetPicture(Figura::EtapaNeutra);
    for (QLabel* label : Labels())
        label->setStyleSheet(kInativa);
}

void TForm6::FormClose()
{
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
}

void TForm6::Timer1Timer()
{
    if (ProgressBar1->value() < 100)
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    // The dots grow from "Aguarde" up to four " ." pairs (15 characters); the next tick would make
    // 17, so the text starts over.
    QString texto = Label1->text() + " .";
    if (texto.size() > 15)
        texto = "Aguarde";
    Label1->setText(texto);
}

void TForm6::Timer2Timer()
{
    const auto passado = clock_.Now() - conexao_;
    Label1->setText(QString::fromUtf8("Conexão ativa: ") +
                    TextoDuracao(std::chrono::duration_cast<std::chrono::milliseconds>(passado)));
    if (passado > kMostraOcultar)
        Button1->show();
    if (passado > kFecha) {
        Timer2->SetEnabled(false);
        close();
    }
}

void TForm6::Button1Click()
{
    Timer2->SetEnabled(false);
    close();
}

// at() throws for a stage outside 1..3.
Figura TForm6::FiguraEtapa(int etapa) const { return Images().at(etapa - 1)->Picture(); }

// Relies on SetEtapa and FormShow setting exactly kAtiva or kInativa.
bool TForm6::EtapaAtiva(int etapa) const { return Labels().at(etapa - 1)->styleSheet() == kAtiva; }

void TForm6::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TForm6::hideEvent(QHideEvent* event)
{
    FormClose();
    QDialog::hideEvent(event);
}

}  // namespace dvq::ui
