/*
 * Builds and runs a dialog that sends one configuration to several channel and nozzle pairs in a
 * row. Prepara fills the three combo boxes for either a pump (kind "B") or an identifier sensor,
 * and showEvent resets the grid so that only the dialog's own channel and nozzle are ticked and
 * locked. Button1Click collects the ticked pairs into pendentes_. Timer1Timer then sends one pair
 * through Envia on each tick, paced by Timer1. The progress bar counts channels, not frames. The
 * dialog accepts itself once the list is used up, and done stops the timer however the dialog
 * ends.
 */
#include "channel_config_dialog.h"

#include "link_control.h"
#include "pages/page_parts.h"

#include "dvq/protocol/commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dvq::ui {
namespace {

constexpr const char* kTiposBomba[] = {
    "W - Wayne",       "G - Gilbarco",   "A - Aspro Develco", "B - Aspro ABL", "T - Tokheim", "N - Millenium",
    "M - Minnow",      "L - Galileu",    "K - Compac Knox",   "C - Compac Agira", "D - Daruma", "E - Eletrogas",
    "F - Falha",       "P - Pignone",    "R - Rifran",        "s - Sulzer",    "S - Stratema", "8 - G-180",
    "r - Real Tec",    "H - Hora/Data",  "a - Aspirador",
};

// Kept in the same order as the four function radio buttons, so the checked button's index selects
// the sensor function sent.
constexpr dvq::protocol::FuncaoSensor kFuncoes[] = {
    dvq::protocol::FuncaoSensor::BombaCombustivel,
    dvq::protocol::FuncaoSensor::BombaLavagem,
    dvq::protocol::FuncaoSensor::Relogio,
    dvq::protocol::FuncaoSensor::Acesso,
};

}  // namespace

TForm2::TForm2(std::function<LinkControl*()> link, QWidget* parent) : QDialog(parent), link_(std::move(link))
{
    setObjectName("Form2");
    auto* layout = new QVBoxLayout(this);
    Label2 = new QLabel(this);
    layout->addWidget(Label2);

    // Row 0 holds the channel boxes and rows 1..4 hold the nozzle boxes, with one column per
    // channel; channel 3's nozzle 2 sits at row 2, column 2 and is named "CheckBox32".
    auto* grade = new QGridLayout;
    for (int c = 0; c < 8; ++c) {
        CheckBoxCanal[c] = new QCheckBox(QString("Canal %1").arg(c + 1), this);
        CheckBoxCanal[c]->setObjectName(QString("CheckBox%1").arg(c + 1));
        grade->addWidget(CheckBoxCanal[c], 0, c);
        for (int n = 0; n < 4; ++n) {
            CheckBoxBico[c][n] = new QCheckBox(QString("End. %1").arg(n + 1), this);
            CheckBoxBico[c][n]->setObjectName(QString("CheckBox%1%2").arg(c + 1).arg(n + 1));
            grade->addWidget(CheckBoxBico[c][n], n + 1, c);
        }
        // Ticking or unticking a channel enables or disables its nozzle column.
        connect(CheckBoxCanal[c], &QCheckBox::toggled, this, [this, c] { CheckBoxCanalClick(c + 1); });
    }
    layout->addLayout(grade);

    auto* campos = new QFormLayout;
    ComboBox5 = new QComboBox(this);
    ComboBox1 = new QComboBox(this);
    ComboBox2 = new QComboBox(this);
    const QString titulosBomba[] = {U("Tipo de bomba . . . . . . . :"), U("Código de vírgula . . . . . :"),
                                    U("Número de bicos . . . . . . :")};
    QComboBox* listas[] = {ComboBox5, ComboBox1, ComboBox2};
    for (int i = 0; i < 3; ++i) {
        Titulos[i] = new QLabel(titulosBomba[i], this);
        campos->addRow(Titulos[i], listas[i]);
    }
    layout->addLayout(campos);

    Panel18 = new QWidget(this);
    layout->addWidget(Panel18);
    Panel1 = new QGroupBox(U("Função"), this);
    auto* funcoes = new QVBoxLayout(Panel1);
    const char* legendas[] = {"Sensor controla bomba de combustível", "Sensor controla bomba de lavagem",
                              "Sensor controla relógio ponto", "Sensor controla acesso"};
    for (int i = 0; i < 4; ++i) {
        RadioButton[i] = new QRadioButton(U(legendas[i]), Panel1);
        funcoes->addWidget(RadioButton[i]);
    }
    RadioButton[0]->setChecked(true);
    layout->addWidget(Panel1);

    ProgressBar1 = new QProgressBar(this);
    layout->addWidget(ProgressBar1);
    auto* botoes = new QHBoxLayout;
    auto* envia = new QPushButton(U("Envia Configuração"), this);
    auto* cancela = new QPushButton("Cancela", this);
    botoes->addStretch();
    botoes->addWidget(envia);
    botoes->addWidget(cancela);
    layout->addLayout(botoes);
    connect(envia, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancela, &QPushButton::clicked, this, [this] { Button2Click(); });

    Timer1 = new platform::vcl::TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(kPausaMs);
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

void TForm2::Prepara(const QString& tipo, int canal, int endereco)
{
    canal_ = QString::number(canal);
    endereco_ = QString::number(endereco);
    Label2->setText(U("Endereço: ") + endereco_);
    setWindowTitle("Canal " + canal_);
    // Only the exact text "B" selects the pump layout; any other kind gets the identifier layout.
    const bool bomba = tipo == "B";
    ComboBox5->clear();
    ComboBox1->clear();
    ComboBox2->clear();
    if (bomba) {
        for (const char* nome : kTiposBomba)
            ComboBox5->addItem(nome);
        ComboBox1->addItems({"3A", "3E", "2A", "2E"});
        ComboBox2->addItems({"01", "02", "03", "04"});
        ComboBox5->setEnabled(true);
        ComboBox1->setEnabled(true);
        Titulos[0]->setText(U("Tipo de bomba . . . . . . . :"));
        Titulos[1]->setText(U("Código de vírgula . . . . . :"));
        Titulos[2]->setText(U("Número de bicos . . . . . . :"));
    } else {
        ComboBox5->addItem("I - Tagorvex");
        ComboBox5->setEnabled(false);
        ComboBox1->addItems({"10 segundos", "20 segundos", "30 segundos", "40 segundos"});
        // An identifier starts with "20 segundos" selected.
        ComboBox1->setCurrentIndex(1);
        ComboBox2->addItem("FE");
        Titulos[0]->setText(U("Tipo de identificador . . . :"));
        Titulos[1]->setText(U("Tempo de liberação. . . . . :"));
        Titulos[2]->setText(U("Função. . . . . . . . . . . :"));
    }
    // The function radio buttons are shown only for an identifier.
    Panel18->setVisible(bomba);
    Panel1->setVisible(!bomba);
}

int TForm2::Abre(const QString& tipo, int canal, int endereco)
{
    Prepara(tipo, canal, endereco);
    return exec();
}

void TForm2::showEvent(QShowEvent* event)
{
    resize(594, 407);
    Label2->setText("Canal: " + canal_ + " / End: " + endereco_);
    Timer1->SetEnabled(false);
    // Unticking a channel here fires CheckBoxCanalClick through the toggled signal; the nozzles
    // are then disabled and unticked explicitly anyway.
    for (int c = 0; c < 8; ++c) {
        CheckBoxCanal[c]->setEnabled(true);
        CheckBoxCanal[c]->setChecked(false);
        for (QCheckBox* bico : CheckBoxBico[c]) {
            bico->setEnabled(false);
            bico->setChecked(false);
        }
    }
    const int c = canal_.toInt() - 1;
    const int n = endereco_.toInt() - 1;
    // A channel outside 1..8 leaves every box unticked and enabled; a nozzle outside 1..4 only
    // locks the channel.
    if (c >= 0 && c < 8) {
        CheckBoxCanal[c]->setChecked(true);
        CheckBoxCanal[c]->setEnabled(false);
        if (n >= 0 && n < 4) {
            CheckBoxBico[c][n]->setChecked(true);
            CheckBoxBico[c][n]->setEnabled(false);
        }
    }
    ProgressBar1->setValue(0);
    QDialog::showEvent(event);
}

void TForm2::CheckBoxCanalClick(int canal)
{
    const bool marcado = CheckBoxCanal[canal - 1]->isChecked();
    // Unticking a channel does not untick its nozzles, but Button1Click skips unticked channels,
    // so those nozzles are not sent.
    for (QCheckBox* bico : CheckBoxBico[canal - 1])
        bico->setEnabled(marcado);
    // The dialog's own nozzle stays locked.
    if (QString::number(canal) == canal_) {
        const int n = endereco_.toInt() - 1;
        if (n >= 0 && n < 4)
            CheckBoxBico[canal - 1][n]->setEnabled(false);
    }
}

void TForm2::Button1Click()
{
    // While the timer runs, a send is still in progress, so a second click would restart the list
    // mid-way.
    if (Timer1->Enabled())
        return;
    int canais = 0;
    pendentes_.clear();
    proximo_ = 0;
    for (int c = 1; c <= 8; ++c) {
        if (!CheckBoxCanal[c - 1]->isChecked())
            continue;
        ++canais;
        for (int n = 1; n <= 4; ++n)
            if (CheckBoxBico[c - 1][n - 1]->isChecked())
                pendentes_.emplace_back(c, n);
    }
    // The range counts ticked channels. For example, with channels 2 and 5 ticked and pairs (2,1),
    // (2,3) and (5,2), the range is 0..2.
    ProgressBar1->setRange(0, canais);
    ProgressBar1->setValue(0);
    // With nothing to send, the dialog accepts at once with a full bar.
    if (pendentes_.empty()) {
        ProgressBar1->setValue(canais);
        done(QDialog::Accepted);
        return;
    }
    // The first frame goes out at once; the timer paces the rest kPausaMs apart.
    Timer1Timer();
}

void TForm2::Timer1Timer()
{
    // This branch is reached on the tick after the last frame, so the dialog closes kPausaMs after
    // the final send.
    if (proximo_ >= pendentes_.size()) {
        Timer1->SetEnabled(false);
        // Channels ticked without a ticked nozzle count as done too.
        ProgressBar1->setValue(ProgressBar1->maximum());
        done(QDialog::Accepted);
        return;
    }
    const auto [canal, bico] = pendentes_[proximo_++];
    Envia(canal, bico);
    // The bar advances when the channel's last pair has been sent. In the example above it shows 1
    // after (2,3) and 2 after (5,2).
    const bool fimDoCanal = proximo_ >= pendentes_.size() || pendentes_[proximo_].first != canal;
    if (fimDoCanal)
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    // Enabling the timer again each time keeps it running until the list is used up.
    Timer1->SetEnabled(true);
}

void TForm2::Envia(int canal, int bico)
{
    LinkControl* link = link_ ? link_() : nullptr;
    // Without a link, the frame is skipped silently, yet the progress still advances as if it were
    // sent.
    if (link == nullptr)
        return;
    const QString tipo = ComboBox5->currentText();
    // An identifier sends a sensor frame carrying only channel, nozzle and function, so the
    // release time and ComboBox2 do not go into it.
    if (tipo.startsWith('I')) {
        int funcao = 0;
        for (int i = 0; i < 4; ++i)
            if (RadioButton[i]->isChecked())
                funcao = i;
        link->EnviaSensor(dvq::protocol::ComandoConfiguraSensor(canal, bico, kFuncoes[funcao]));
        return;
    }
    // A pump sends the first letter of its type. Channel and nozzle are padded to two digits
    // (channel 3 becomes "03"), which holds because both stay below 10.
    link->EnviaConfiguracao(tipo.left(1).toStdString(), "0" + std::to_string(canal),
                            ComboBox1->currentText().toStdString(), "0" + std::to_string(bico),
                            ComboBox2->currentText().toStdString());
}

void TForm2::Button2Click()
{
    Timer1->SetEnabled(false);
    done(QDialog::Rejected);
}

void TForm2::done(int resultado)
{
    // Every way of ending the dialog, including Cancela, Esc and the window's close button, stops
    // the timer here, so no frame follows a closed dialog.
    Timer1->SetEnabled(false);
    QDialog::done(resultado);
}

}  // namespace dvq::ui
