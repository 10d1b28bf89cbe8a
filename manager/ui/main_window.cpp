#include "main_window.h"

#include "message_dialog.h"
#include "program_version.h"

#include "platform/cp1252.h"
#include "platform/vcl/message_box.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace dvq::ui {

namespace {

using dvq::link::Pedido;

const char* const kPaginas[] = {
    "Abastecimentos", "Terminal", "Diagnóstico", "Eventos", "Configuração",
    "Cartões", "Histórico", "Mensagens", "Identificações", "Wireless",
};

constexpr const char* kConectarSerial = "Conectar RS-232";
constexpr const char* kConectarEthernet = "Conectar Ethernet";

QString Texto(const std::string& cp1252OrAscii)
{
    return QString::fromStdString(platform::text::Cp1252ToUtf8(cp1252OrAscii));
}

}  // namespace

TForm1::TForm1(NivelAcesso nivel, dvq::link::LinkTrace& trace, TForm7& dialog, platform::vcl::Clock& clock,
               QWidget* parent)
    : QMainWindow(parent), nivel_(nivel), trace_(trace), dialog_(dialog), clock_(clock)
{
    setWindowTitle("DVQManager R7Q Vr. " + QString::fromStdString(TextoVersao()) + " - Tarvolen");
    resize(1001, 619);

    PageControl1 = new QTabWidget;
    for (const char* nome : kPaginas)
        PageControl1->addTab(new QWidget, QString::fromUtf8(nome));
    for (int hidden : {7, 8, 9})
        PageControl1->setTabVisible(hidden, false);

    CheckBox2 = new QCheckBox("Limpar Abastecidas");
    (new QVBoxLayout(PageControl1->widget(0)))->addWidget(CheckBox2, 0, Qt::AlignTop);
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    Memo1->setMaximumBlockCount(5000);
    (new QVBoxLayout(PageControl1->widget(1)))->addWidget(Memo1);

    editIP = new QLineEdit(kHostPadrao);
    ComboBox7 = new QComboBox;
    for (int i = 1; i <= 16; ++i)
        ComboBox7->addItem("COM" + QString::number(i));
    Button6 = new QPushButton(kConectarSerial);
    Button7 = new QPushButton(kConectarEthernet);
    TrackBar1 = new QSlider(Qt::Horizontal);
    TrackBar1->setRange(50, 1000);
    TrackBar1->setSingleStep(50);
    TrackBar1->setPageStep(50);
    TrackBar1->setValue(500);
    LabelSerie = new QLabel;

    auto* link = new QFormLayout;
    link->addRow("Porta", ComboBox7);
    link->addRow(Button6);
    link->addRow("IP", editIP);
    link->addRow(Button7);
    link->addRow("Intervalo", TrackBar1);
    link->addRow(QString::fromUtf8("Série"), LabelSerie);
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(link);
    setCentralWidget(central);

    panel1_ = new QLabel;
    panel2_ = new QLabel;
    imgRede_ = new QLabel;
    statusBar()->addWidget(panel1_, 1);
    statusBar()->addWidget(panel2_);
    statusBar()->addWidget(imgRede_);

    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int value) {
        // The track bar moves in steps of 50 ms.
        const int snapped = (value + 25) / 50 * 50;
        if (thread_)
            thread_->SetPollInterval(snapped);
    });
}

TForm1::~TForm1()
{
    FormClose();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (thread_)
        return;
    ApplyAccessLevel();
    thread_ = std::make_unique<dvq::link::ThreadLan>(*this, port_, trace_, clock_);
    thread_->Start();
}

void TForm1::ApplyAccessLevel()
{
    if (nivel_ == kCliente) {
        for (int page = 2; page <= 5; ++page)
            PageControl1->setTabVisible(page, false);
        CheckBox2->setEnabled(false);
        CheckBox2->setVisible(false);
        PageControl1->setCurrentIndex(0);
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    try {
        if (thread_) {
            thread_->Terminate();
            thread_->WaitFor();
            thread_.reset();
        }
    } catch (const std::exception&) {
        platform::vcl::MessageDlg("Ex.2", platform::vcl::MsgDlgType::Error, platform::vcl::mbOK, this);
    }
    if (onClosed)
        onClosed();
}

void TForm1::Button6Click()
{
    if (!thread_)
        return;
    if (Button6->text() != kConectarSerial) {
        thread_->Pede(Pedido::SerialClose);
        return;
    }
    const std::string porta = ComboBox7->currentText().toStdString();
    panel1_->setText(QString::fromStdString("Tentando conectar em " + porta));
    thread_->Limpa(Pedido::SerialClose);
    Button6->setEnabled(false);
    Button7->setEnabled(false);
    thread_->SetOpenSerial(porta);
    thread_->SetReadDVQSerie();
    thread_->SetReadDVQStatus();
}

void TForm1::Button7Click()
{
    if (!thread_)
        return;
    if (Button7->text() != kConectarEthernet) {
        thread_->Pede(Pedido::SocketClose);
        return;
    }
    const std::string host = editIP->text().toStdString();
    panel1_->setText(QString::fromStdString("Tentando conectar em " + host));
    thread_->Limpa(Pedido::SocketClose);
    Button6->setEnabled(false);
    Button7->setEnabled(false);
    thread_->SetOpenLan(host);
}

void TForm1::PageControl1Change()
{
    if (thread_)
        thread_->SetInitBuffCommand();
}

void TForm1::EnableConnectButtons()
{
    Button6->setEnabled(true);
    Button7->setEnabled(true);
}

int TForm1::ActivePage() const
{
    return PageControl1->currentIndex();
}

bool TForm1::LimparAbastecidas() const
{
    return CheckBox2->isChecked();
}

int TForm1::PollIntervalPosition() const
{
    return TrackBar1->value();
}

void TForm1::SetStatusPanel(int panel, const std::string& text)
{
    (panel == 1 ? panel1_ : panel2_)->setText(Texto(text));
}

QString TForm1::StatusPanel(int panel) const
{
    return (panel == 1 ? panel1_ : panel2_)->text();
}

void TForm1::SetNetworkPicture(bool livre)
{
    imgRede_->setText(livre ? "Rede" : "");
}

void TForm1::SetLabelSerie(const std::string& text)
{
    LabelSerie->setText(Texto(text));
}

void TForm1::ShowError(const std::string& text)
{
    dialog_.ShowDialog(Texto(text), kErro, kBotaoOk);
}

void TForm1::ConnectingStage(int, const std::string& text)
{
    panel1_->setText(Texto(text));
}

void TForm1::StageDone(int) {}

void TForm1::StageFailed(int)
{
    EnableConnectButtons();
}

void TForm1::CloseConnecting() {}

void TForm1::IndySocket1Connected()
{
    thread_->ContinueTerminal();
    Button7->setText("Fecha Ethernet");
    Button7->setEnabled(true);
    Button6->setEnabled(false);
    // The controller needs a moment after the connection before it answers.
    clock_.Sleep(std::chrono::seconds(1));
    thread_->SetReadDVQSerie();
    thread_->SetReadDVQStatus();
}

void TForm1::IndySocket1Disconnected()
{
    Button7->setText(kConectarEthernet);
    EnableConnectButtons();
    thread_->Limpa(Pedido::SocketClose);
    LabelSerie->clear();
    thread_->ResetIdentificacao();
}

void TForm1::TcpConnectFailed()
{
    Button7->setText(kConectarEthernet);
    EnableConnectButtons();
}

void TForm1::ComPortAfterOpen()
{
    thread_->ContinueTerminal();
    ComboBox7->setEnabled(false);
    Button6->setText("Fecha Serial");
    Button7->setEnabled(false);
    Button6->setEnabled(true);
    thread_->Limpa(Pedido::SerialClose);
}

void TForm1::ComPortAfterClose()
{
    Button6->setText(kConectarSerial);
    ComboBox7->setEnabled(true);
    EnableConnectButtons();
    thread_->Limpa(Pedido::SerialClose);
    LabelSerie->clear();
    thread_->ResetIdentificacao();
}

void TForm1::TraceRXU(const std::string& line)
{
    if (thread_ && thread_->GetFlTerminal())
        Memo1->appendPlainText(Texto(line));
}

void TForm1::Decode(dvq::protocol::Decodificador, const dvq::link::TDataCom&) {}

void TForm1::IdentificationChanged(const dvq::protocol::Identificacao&) {}

}  // namespace dvq::ui
