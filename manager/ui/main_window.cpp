/*
 * Runs the main window: a connection bar for the serial link, the TCP link and the tag reader, ten
 * pages in a tab widget, and a status bar. Each page sends through its own PageLink, which asks
 * PodeEnviar whether that page may send at the current access level. The constructor builds
 * everything and calls FormCreate. The first show runs FormShow, which applies the level and then
 * creates the link thread through the environment. The thread's callbacks report link and
 * identification changes to the public handlers here. Those handlers keep the button captions,
 * pictures and displays in step and re-apply the access level. Closing runs FormClose, which stops
 * the thread before it is released.
 */
#include "main_window.h"

#include "connecting_dialog.h"
#include "debug_window.h"
#include "details_dialog.h"
#include "live_view_panels.h"
#include "message_dialog.h"
#include "pages/cards_page.h"
#include "pages/configuration_page.h"
#include "pages/diagnostics_page.h"
#include "pages/events_page.h"
#include "pages/fuellings_page.h"
#include "pages/history_page.h"
#include "pages/identifications_page.h"
#include "pages/messages_page.h"
#include "pages/page_parts.h"
#include "pages/terminal_page.h"
#include "pages/wireless_page.h"
#include "program_version.h"
#include "regional_settings.h"
#include "card_editor.h"
#include "tag_reader_link.h"

#include "dvq/files/wireless_file.h"
#include "dvq/transport/link_trace.h"
#include "dvq/protocol/commands.h"
#include "dvq/protocol/identification.h"
#include "platform/serial/termios_port.h"
#include "platform/text/cp1252.h"
#include "platform/vcl/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace dvq::ui {

namespace {

namespace protocol = dvq::protocol;

// The captions double as the link state. Button6Click, Button7Click, Button34Click and SetButtons
// compare a button's text with these constants, so a caption set on a button must be exactly one
// of them.
constexpr const char* kFechaEthernet = "Fecha Ethernet";
constexpr const char* kConectarEthernet = "Conectar Ethernet";
constexpr const char* kConectarRXU = "Conectar RXU";
constexpr const char* kDesconectarRXU = "Desconectar RXU";
constexpr const char* kConectarSerial = "Conectar RS-232";
constexpr const char* kFechaSerial = "Fecha Serial";
// The widest texts the identification boxes show, with room to spare.
constexpr const char* kSerieMaisLarga = "W - 00000000";
constexpr const char* kBateriaMaisLarga = "00,00 V";
constexpr const char* kVersaoMaisLarga = "0.W";
// Padding, in pixels, added on each side of a display or the address field; half of it becomes
// each label's margin.
constexpr int kFolgaMostrador = 6;

// A button as wide as the widest of its captions, so that the controls
// after it stay where they are when its caption changes.
void LarguraDasLegendas(QPushButton& botao, std::initializer_list<const char*> legendas)
{
    // Each caption is set in turn only to measure its size hint; the current caption is put back
    // before the width is fixed.
    const QString atual = botao.text();
    int largura = 0;
    for (const char* legenda : legendas) {
        botao.setText(legenda);
        largura = std::max(largura, botao.sizeHint().width());
    }
    botao.setText(atual);
    botao.setFixedWidth(largura);
}
constexpr const char* kMaker = "Tarvolen";

// The link's texts for the window, other than the terminal lines, are UTF-8.
QString Texto(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

TForm1::TForm1(MainWindowEnvironment environment, NivelAcesso nivel, QWidget* parent)
    : QMainWindow(parent), env_(std::move(environment)), nivel_(nivel)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QWidget(central);
    BuildConnectionBar(bar);
    layout->addWidget(bar);

    for (int pagina = 0; pagina < kPaginas; ++pagina)
        links_[pagina] = std::make_unique<PageLink>(PageLink::Regras{
            [this] { return threadLan_.get(); }, [this, pagina](Envio envio) { return PodeEnviar(pagina, envio); },
            [this] { ShowError("Comando não permitido neste nível de acesso."); }});
    Form10 = new TForm10(this);
    PageControl1 = new QTabWidget(central);
    abastecimentos_ = new FuellingsPage(*Form10);
    terminal_ = new TerminalPage([this] { return LinkDaPagina(kPaginaTerminal); });
    diagnostico_ = new DiagnosticsPage([this] { return LinkDaPagina(kPaginaDiagnostico); });
    eventos_ = new EventsPage(EventsEnvironment{env_.progresso, env_.dialog,
                                                [this] { return LeiturasDaPagina(kPaginaEventos); },
                                                [this](bool enabled) { SetButtons(enabled); }, env_.escolheArquivo});
    configuracao_ = new ConfigurationPage(env_.dialog, [this] { return LinkDaPagina(kPaginaConfiguracao); });
    cartoes_ = new CardsPage(CardsEnvironment{env_.progresso, env_.dialog, [this] { return LinkDaPagina(kPaginaCartoes); },
                                               [this](bool enabled) { SetButtons(enabled); }, {}});
    historico_ = new HistoryPage(HistoryEnvironment{env_.clock, env_.progresso, env_.dialog,
                                                    [this] { return LeiturasDaPagina(kPaginaHistorico); },
                                                    [this] { return LabelSerie->text(); },
                                                    [this](bool enabled) { SetButtons(enabled); },
                                                    env_.escolheArquivo});
    mensagens_ = new MessagesPage;
    identificacoes_ = new IdentificationsPage;
    wireless_ = new WirelessPage([this] { return LinkDaPagina(kPaginaWireless); });
    // The reader's port comes from the environment when it provides a factory; otherwise a termios
    // serial port is used.
    rxu_ = new TagReaderLink(
        TagReaderEnvironment{
            env_.clock,
            env_.criaPortaRXU ? env_.criaPortaRXU() : std::make_unique<platform::serial::TermiosPort>(),
            [this](const std::string& linha) { TraceRXU(linha); },
            [this](const std::string& leitura) { cartoes_->Editor().AdicionaCodigoLido(leitura); },
            [this](const QString& leitura) { MostraLeituraCartao(leitura); },
            [this](const std::string& codigo, const std::string& quadro) {
                // A code read from the reader is traced only when the editor accepted it and the
                // trace window is visible.
                if (cartoes_->Editor().GravaRXU(codigo) && env_.trace.Visible())
                    env_.trace.Method("RXU read:" + quadro);
            },
            [this] { ComPortRXUAfterOpen(); }, [this] { ComPortRXUAfterClose(); }},
        this);
    // Pages are referred to by tab position everywhere below (MostraPagina, PaginaPermitida,
    // setCurrentIndex), so this order fixes which tab each page index names.
    PageControl1->addTab(abastecimentos_, "Abastecimentos");
    PageControl1->addTab(terminal_, "Terminal");
    PageControl1->addTab(diagnostico_, U("Diagnóstico"));
    PageControl1->addTab(eventos_, "Eventos");
    PageControl1->addTab(configuracao_, U("Configuração"));
    PageControl1->addTab(cartoes_, U("Cartões"));
    PageControl1->addTab(historico_, U("Histórico"));
    PageControl1->addTab(mensagens_, "Mensagens");
    PageControl1->addTab(identificacoes_, U("Identificações"));
    PageControl1->addTab(wireless_, "Wireless");
    // These three start hidden and disabled at every level; ApplyAccessLevel may show the wireless
    // page later.
    for (int pagina : {kPaginaMensagens, kPaginaIdentificacoes, kPaginaWireless})
        MostraPagina(pagina, false);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    for (int i = 0; i < 3; ++i) {
        StatusBar1[i] = new QLabel(this);
        // The middle of the three status panels takes the spare width.
        statusBar()->addWidget(StatusBar1[i], i == 1 ? 1 : 0);
    }
    StatusBar1[0]->setMinimumWidth(120);
    StatusBar1[2]->setMinimumWidth(80);

    // The panels start with an empty link; CreateThreads gives them the thread's once it exists,
    // and FormClose takes it away again.
    paineis_ = std::make_unique<LiveViewPanels>(
        LiveViewSurface{
            .FormatAb = [this](const QString& resposta) { abastecimentos_->FormatAb(resposta); },
            .CheckBox2 = abastecimentos_->CheckBox2,
            .GridVs = abastecimentos_->GridVs,
            .st = abastecimentos_->st,
            .tagSt = abastecimentos_->tagSt,
            .C = diagnostico_->C,
            .LabelC = diagnostico_->LabelC,
            .SC = diagnostico_->SC,
            .LabelSC = diagnostico_->LabelSC,
            .LQI = wireless_->LQI,
            .RSSI = wireless_->RSSI,
        },
        LiveViewLink{});

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    FormCreate();
}

TForm1::~TForm1()
{
    // Only reached with a live thread when FormClose never ran, because FormClose resets the
    // pointer after stopping it.
    if (threadLan_)
        threadLan_->Encerra();
}

void TForm1::BuildConnectionBar(QWidget* bar)
{
    // The tag reader's port sits on a row of its own so the link row keeps
    // the window's width.
    auto* linhas = new QVBoxLayout(bar);
    linhas->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout;
    auto* linhaRXU = new QHBoxLayout;
    linhas->addLayout(layout);
    linhas->addLayout(linhaRXU);
    ComboBox7 = new QComboBox(bar);
    // Both port lists offer COM1 to COM16 by name.
    for (int n = 1; n <= 16; ++n)
        ComboBox7->addItem(QString("COM%1").arg(n));
    Button6 = new QPushButton(kConectarSerial, bar);
    imgSerial = new ImageBox(bar);
    editIP = new QLineEdit("192.168.0.91", bar);
    editIP->setMinimumWidth(QFontMetrics(editIP->font()).horizontalAdvance("000.000.000.000") + 2 * kFolgaMostrador);
    editIP->setMaximumWidth(130);
    Button7 = new QPushButton(kConectarEthernet, bar);
    imgLan = new ImageBox(bar);
    imgRede = new ImageBox(bar);
    imgRede->setToolTip("Rede");
    ComComboBox1 = new QComboBox(bar);
    for (int n = 1; n <= 16; ++n)
        ComComboBox1->addItem(QString("COM%1").arg(n));
    Button34 = new QPushButton(kConectarRXU, bar);
    imgRXU = new ImageBox(bar);
    imgRXU->setToolTip("RXU");
    imgRXU->SetPicture(Figura::Bloqueada);
    TrackBar1 = new QSlider(Qt::Horizontal, bar);
    // The reading interval runs from 50 to 1000 ms in 50 ms steps and starts at 500;
    // TrackBar1Change passes the value on to the thread.
    TrackBar1->setRange(50, 1000);
    TrackBar1->setSingleStep(50);
    TrackBar1->setPageStep(50);
    TrackBar1->setValue(500);
    TrackBar1->setMinimumWidth(40);
    TrackBar1->setMaximumWidth(120);
    TrackBar1->setToolTip("Intervalo de leitura (ms)");
    DisplayFirmSerial = new QLabel(bar);
    DisplayMonSerial = new QLabel(bar);
    DisplayBatSerial = new QLabel(bar);
    LabelSerie = new QLabel(bar);
    for (QLabel* display : {DisplayFirmSerial, DisplayMonSerial, DisplayBatSerial, LabelSerie}) {
        display->setFrameShape(QFrame::StyledPanel);
        display->setMargin(kFolgaMostrador / 2);
    }
    const QFontMetrics medida(LabelSerie->font());
    // Frame plus padding on both sides, added to the text width so the widest expected value fits
    // without resizing the bar.
    const int moldura = 2 * (LabelSerie->frameWidth() + kFolgaMostrador);
    for (QLabel* versao : {DisplayFirmSerial, DisplayMonSerial})
        versao->setMinimumWidth(medida.horizontalAdvance(kVersaoMaisLarga) + moldura);
    DisplayBatSerial->setMinimumWidth(medida.horizontalAdvance(kBateriaMaisLarga) + moldura);
    LabelSerie->setMinimumWidth(medida.horizontalAdvance(kSerieMaisLarga) + moldura);
    LarguraDasLegendas(*Button6, {kConectarSerial, kFechaSerial});
    LarguraDasLegendas(*Button7, {kConectarEthernet, kFechaEthernet});
    LarguraDasLegendas(*Button34, {kConectarRXU, kDesconectarRXU});
    layout->addWidget(ComboBox7);
    layout->addWidget(Button6);
    layout->addWidget(imgSerial);
    layout->addWidget(editIP);
    layout->addWidget(Button7);
    layout->addWidget(imgLan);
    layout->addWidget(imgRede);
    layout->addWidget(TrackBar1);
    layout->addStretch();
    layout->addWidget(new QLabel("Firm.", bar));
    layout->addWidget(DisplayFirmSerial);
    layout->addWidget(new QLabel("Mon.", bar));
    layout->addWidget(DisplayMonSerial);
    layout->addWidget(new QLabel("Bat.", bar));
    layout->addWidget(DisplayBatSerial);
    layout->addWidget(new QLabel(U("Série"), bar));
    layout->addWidget(LabelSerie);

    linhaRXU->addWidget(ComComboBox1);
    linhaRXU->addWidget(Button34);
    linhaRXU->addWidget(imgRXU);
    linhaRXU->addStretch();

    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button34, &QPushButton::clicked, this, [this] { Button34Click(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
}

void TForm1::Guarded(const char* passo, const char* erro, const std::function<void()>& step)
{
    try {
        // The step's name is traced before it runs. A std::exception shows the given code and lets
        // the caller go on with its next step.
        env_.trace.Method(passo);
        step();
    } catch (const std::exception&) {
        platform::vcl::MessageDlg(erro, platform::vcl::MsgDlgType::Error, platform::vcl::mbOK, this);
    }
}

void TForm1::FormCreate()
{
    versao_ = env_.versao;
    // Each initialisation step is guarded on its own, so a failure in one does not skip the ones
    // after it; "Fim" only traces that all were reached.
    Guarded("InicializaRegionalSettings", "Erro Init.1", [] { InicializaRegionalSettings(); });
    Guarded("InicializaGrids", "Erro Init.2", [this] { InicializaGrids(); });
    Guarded("InicializaEventos", "Erro Init.3", [this] { eventos_->InicializaEventos(); });
    Guarded("InicializaArrays", "Erro Init.4", [this] { cartoes_->InicializaArrays(); });
    Guarded("InicializaGraphics", "Erro Init.5", [this] { InicializaGraphics(); });
    Guarded("InicializaTagType", "Erro Init.6", [this] { cartoes_->InicializaTagType(); });
    Guarded("Fim", "Erro Init.7", [] {});
}

void TForm1::InicializaGrids()
{
    abastecimentos_->InicializaGrids();
    eventos_->InicializaGrids();
    cartoes_->InicializaGrids();
    historico_->InicializaGrids();
    identificacoes_->InicializaGrids();
}

void TForm1::InicializaGraphics()
{
    resize(1001, 619);
    PageControl1->setCurrentIndex(kPaginaAbastecimentos);
    for (ImageBox* link : {imgSerial, imgLan, imgRede})
        link->SetPicture(Figura::Bloqueada);
    abastecimentos_->InicializaGraphics();
    terminal_->InicializaGraphics();
    diagnostico_->InicializaGraphics();
    configuracao_->InicializaGraphics();
    wireless_->InicializaGraphics();
    // Until a link opens only the connect buttons can be used.
    SetButtons(false);
    Button6->setEnabled(true);
    Button7->setEnabled(true);
}

void TForm1::FormShow()
{
    // For a client these four pages are hidden and stay hidden: ApplyAccessLevel changes pages
    // only for the two technician levels.
    if (nivel_ == kCliente) {
        for (int pagina : {kPaginaDiagnostico, kPaginaEventos, kPaginaConfiguracao, kPaginaCartoes})
            MostraPagina(pagina, false);
        FuellingsPage& abastecimentos = *abastecimentos_;
        abastecimentos.CheckBox2->setEnabled(false);
        abastecimentos.CheckBox2->hide();
        abastecimentos.GridAb->show();
        abastecimentos.GridVs->show();
        PageControl1->setCurrentIndex(kPaginaAbastecimentos);
        // "Limpar memória" erases the controller's fuelling memory: a
        // client never reaches it, whatever the link does to the buttons.
        historico_->PermiteLimparMemoria(false);
        abastecimentos.Panel11->hide();
    } else if (nivel_ == kTecnicoDebug) {
        env_.debug.show();
    } else {
        // No controller is identified before the first link: a technician
        // gets the pages that depend on its type only once one says so.
        ApplyAccessLevel(0, 0.0);
    }
    setWindowTitle("DVQManager R7Q Vr. " + QString::fromStdString(TextoVersao(versao_)) + " - " + U(kMaker));
    // Every pump status picture starts as a failure until the first status reply redraws it.
    for (ImageBox* figura : abastecimentos_->st)
        figura->SetPicture(Figura::Falha);
    // Runs last, so the thread starts with the pages already restricted for the level.
    CreateThreads();
}

// Null whenever no link thread exists.
ReadingControl* TForm1::Leituras() const { return threadLan_ ? threadLan_->Leituras() : nullptr; }

void TForm1::CreateThreads()
{
    // The factory may be absent or may return null. Then no thread exists, and every handler that
    // needs one returns early or skips its calls.
    if (env_.createLinkThread)
        threadLan_ = env_.createLinkThread(*this);
    if (threadLan_)
        paineis_->SetLink(threadLan_->ParaPaineis());
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow runs once: the window can be shown again, and creating the thread twice must not
    // happen.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose()
{
    // Guards against a second run, as closeEvent may arrive more than once.
    if (fechando_)
        return;
    fechando_ = true;
    try {
        if (threadLan_) {
            // The thread is stopped first, then the panels drop its link, and only then is it
            // released, so nothing reads through a link that is going away.
            threadLan_->Encerra();
            paineis_->SetLink({});
            threadLan_.reset();
        }
        if (env_.closeLogin)
            env_.closeLogin();
    } catch (const std::exception&) {
        platform::vcl::MessageDlg("Ex.2", platform::vcl::MsgDlgType::Error, platform::vcl::mbOK, this);
        // A failure while closing shows a message and then ends the event loop outright.
        QApplication::exit(0);
    }
}

void TForm1::PageControl1Change()
{
    const int pagina = PageControl1->currentIndex();
    if (!PaginaPermitida(pagina)) {
        // The tab bar skips a disabled tab, but not every way to a page
        // asks the tab bar: the page is left before the link polls for it.
        SaiDePaginaProibida();
        return;
    }
    // Only a permitted page becomes the active one that the link polls for.
    paginaAtiva_ = pagina;
    if (pagina == kPaginaDiagnostico)
        paineis_->ResetDiagnosticos();
    if (threadLan_)
        threadLan_->SetInitBuffCommand();
}

void TForm1::IndySocket1Connected()
{
    // Stage 1 of the connecting dialog is the link itself.
    env_.conectando.EtapaConcluida(1, true);
    if (threadLan_)
        threadLan_->ContinueTerminal();
    // The caption changes before SetButtons, so SetButtons sees the TCP link as open.
    Button7->setText(kFechaEthernet);
    Button7->setEnabled(true);
    imgLan->SetPicture(Figura::Livre);
    SetButtons(true);
    // Only one link is open at a time: the serial button stays off while the
    // TCP link is up.
    Button6->setEnabled(false);
    // Blocks the user-interface thread for one second before the serial number and status are
    // asked for.
    env_.clock.Sleep(std::chrono::milliseconds(1000));
    if (threadLan_) {
        threadLan_->SetReadDVQSerie();
        threadLan_->SetReadDVQStatus();
    }
}

void TForm1::Button6Click()
{
    if (!threadLan_)
        return;
    // Any caption other than "Conectar RS-232" means the port is open or waited for, so the press
    // asks the thread to close it.
    if (Button6->text() != kConectarSerial) {
        threadLan_->SetSerialClose(true);
        return;
    }
    const QString porta = ComboBox7->currentText();
    SetStatusPanel(kPainelAutomacao, "Tentando conectar em " + porta);
    threadLan_->SetSerialClose(false);
    // Both connect buttons stay off until the thread reports the port opened, stage 1 failed, or
    // the port closed.
    Button6->setEnabled(false);
    Button7->setEnabled(false);
    threadLan_->SetOpenSerial(porta.toStdString());
    threadLan_->SetReadDVQSerie();
    threadLan_->SetReadDVQStatus();
    env_.conectando.SetEtapa(1);
    // Modal for the user, but the handler returns: the link thread reports the
    // stages through the event loop.
    env_.conectando.open();
}

void TForm1::Button7Click()
{
    if (!threadLan_)
        return;
    // As with the serial button, a caption other than the connect text asks for the socket to
    // close.
    if (Button7->text() != kConectarEthernet) {
        threadLan_->SetSocketClose(true);
        return;
    }
    const QString host = editIP->text();
    SetStatusPanel(kPainelAutomacao, "Tentando conectar em " + host);
    threadLan_->SetSocketClose(false);
    Button6->setEnabled(false);
    Button7->setEnabled(false);
    // Unlike the serial link, the serial number and status are not queued here;
    // IndySocket1Connected asks for them once the socket is up.
    threadLan_->SetOpenLan(host.toStdString());
    env_.conectando.SetEtapa(1);
    env_.conectando.open();
}

void TForm1::TrackBar1Change()
{
    // The track bar moves in steps of 50 ms.
    const int passo = (TrackBar1->value() + 25) / 50 * 50;
    if (threadLan_)
        threadLan_->SetPollInterval(passo);
}

void TForm1::EnableConnectButtons()
{
    Button6->setEnabled(true);
    Button7->setEnabled(true);
}

int TForm1::ActivePage() const { return paginaAtiva_; }

bool TForm1::LimparAbastecidas() const { return abastecimentos_->CheckBox2->isChecked(); }

int TForm1::PollIntervalPosition() const { return TrackBar1->value(); }

void TForm1::SetStatusPanel(int panel, const std::string& text) { SetStatusPanel(panel, Texto(text)); }

void TForm1::SetNetworkPicture(bool livre) { imgRede->SetPicture(livre ? Figura::Livre : Figura::Bloqueada); }

void TForm1::SetLabelSerie(const std::string& text) { LabelSerie->setText(Texto(text)); }

void TForm1::ShowError(const std::string& text) { env_.dialog.ShowDialog(Texto(text), kErro, kBotaoOk); }

void TForm1::ConnectingStage(int stage, const std::string& text)
{
    TForm6& conectando = env_.conectando;
    conectando.SetEtapa(stage);
    conectando.SetTextoEtapa(stage, Texto(text));
    // Stage 1 starts the connecting dialog's timer.
    if (stage == 1)
        conectando.Timer1->SetEnabled(true);
}

void TForm1::StageDone(int stage) { env_.conectando.EtapaConcluida(stage, true); }

void TForm1::StageFailed(int stage)
{
    env_.conectando.EtapaConcluida(stage, false);
    // A failed stage 1 means no link opened, so the user gets the connect buttons back.
    if (stage == 1)
        EnableConnectButtons();
}

void TForm1::CloseConnecting() { env_.conectando.close(); }

void TForm1::TcpConnectFailed()
{
    Button7->setText(kConectarEthernet);
    EnableConnectButtons();
}

void TForm1::ComPortAfterOpen()
{
    if (threadLan_)
        threadLan_->ContinueTerminal();
    imgSerial->SetPicture(Figura::Livre);
    ComboBox7->setEnabled(false);
    // Set before SetButtons so that SetButtons(true) leaves the TCP button off.
    Button6->setText(kFechaSerial);
    SetButtons(true);
    Button7->setEnabled(false);
    Button6->setEnabled(true);
    if (threadLan_)
        threadLan_->SetSerialClose(false);
    env_.conectando.EtapaConcluida(1, true);
}

void TForm1::ComPortAfterClose()
{
    for (ImageBox* link : {imgSerial, imgRede, imgLan})
        link->SetPicture(Figura::Bloqueada);
    // The caption goes back first so that SetButtons no longer sees the serial link as open;
    // EnableConnectButtons then turns both buttons on.
    Button6->setText(kConectarSerial);
    ComboBox7->setEnabled(true);
    SetButtons(false);
    EnableConnectButtons();
    for (QLabel* display : {DisplayFirmSerial, DisplayMonSerial, DisplayBatSerial, LabelSerie})
        display->clear();
    if (threadLan_) {
        threadLan_->SetSerialClose(false);
        // Drops the identification so the next link must identify its controller again.
        threadLan_->ResetIdentificacao();
    }
    SemControlador();
}

// Unlike ComPortAfterClose, the caption stays "Fecha Serial", so Button6 still asks the thread to
// close the port.
void TForm1::ComPortLost()
{
    for (ImageBox* link : {imgSerial, imgRede, imgLan})
        link->SetPicture(Figura::Bloqueada);
    for (QLabel* display : {DisplayFirmSerial, DisplayMonSerial, DisplayBatSerial, LabelSerie})
        display->clear();
    // Nothing can be asked of the controller until the port is back, but
    // "Fecha Serial" stays to stop waiting for it.
    SetButtons(false);
    Button6->setEnabled(true);
    // The port may come back with another controller behind it.
    SemControlador();
}

void TForm1::TraceRXU(const std::string& line)
{
    // Terminal lines carry the controller's 8-bit bytes as they came.
    const QString texto = QString::fromStdString(platform::text::Cp1252ToUtf8(line));
    terminal_->MostraLinha(texto, threadLan_ && threadLan_->GetFlTerminal());
}

void TForm1::Decode(const dvq::protocol::RespostaPolling& resposta)
{
    // One overload per record: a record added to the reply variant does not
    // build until it is drawn here.
    struct Mostra {
        TForm1& form;
        void operator()(const protocol::RespostaAbastecimento& r) const { form.paineis_->WriteAbastecimento(r); }
        void operator()(const protocol::TStatusBicos& r) const { form.paineis_->WriteStatus(r); }
        void operator()(const protocol::TStatusTgx& r) const { form.paineis_->WriteStatusTgx(r); }
        void operator()(const protocol::TVisualizacao& r) const { form.paineis_->WriteVisualiza(r); }
        void operator()(const protocol::TVisualizacaoTag& r) const { form.paineis_->WriteVisualizaTag(r); }
        void operator()(const protocol::TDiagnostico& r) const { form.paineis_->WriteDiagnosticos(r); }
        void operator()(const protocol::TDiagnosticoWireless& r) const { form.paineis_->WriteWireless(r); }
        void operator()(const protocol::RespostaCartao& r) const
        {
            // A card presented at a pump's reader is offered in the editor's
            // code list.
            if (r.texto.size() > 1 && r.texto[1] == 'A')
                form.cartoes_->Editor().AdicionaCodigoLido(r.texto);
            form.MostraLeituraCartao(QString::fromStdString(r.texto));
        }
    };
    // Calls the overload for whichever record the reply holds.
    std::visit(Mostra{*this}, resposta);
}

void TForm1::IdentificationChanged(const dvq::protocol::Identificacao& identificacao)
{
    DisplayBatSerial->setText(Texto(protocol::TextoBateria(identificacao.bateria)));
    DisplayFirmSerial->setText(Texto(identificacao.textoFirmware));
    DisplayMonSerial->setText(Texto(identificacao.textoMonitor));
    SetNetworkPicture(identificacao.rede);
    // Each new identification re-applies the access level from the controller's type and firmware
    // value.
    ApplyAccessLevel(identificacao.tipo, identificacao.firmware.Valor());
}

void TForm1::IndySocket1Disconnected()
{
    // The same reset as a closed serial port, but for the TCP side: the caption returns and both
    // connect buttons come back on.
    Button7->setText(kConectarEthernet);
    SetButtons(false);
    Button6->setEnabled(true);
    Button7->setEnabled(true);
    if (threadLan_)
        threadLan_->SetSocketClose(false);
    for (ImageBox* link : {imgSerial, imgRede, imgLan})
        link->SetPicture(Figura::Bloqueada);
    for (QLabel* display : {DisplayFirmSerial, DisplayMonSerial, DisplayBatSerial, LabelSerie})
        display->clear();
    if (threadLan_)
        threadLan_->ResetIdentificacao();
    SemControlador();
}

void TForm1::SemControlador()
{
    // The pages of the controller that went away must not send to the next
    // one before it is identified: what a page posts now would go out ahead
    // of the identification.
    ApplyAccessLevel(0, 0.0);
}

void TForm1::SetButtons(bool enabled)
{
    // Only one link is open at a time: what gives the buttons back leaves
    // the other road's connect button off while a link is open.
    const bool serialAberta = Button6->text() == kFechaSerial;
    const bool tcpAberto = Button7->text() == kFechaEthernet;
    // With serial open and enabled true, Button6 is on and Button7 off; with enabled false, both
    // are off whatever is open.
    Button6->setEnabled(enabled && !tcpAberto);
    Button7->setEnabled(enabled && !serialAberta);
    terminal_->SetButtons(enabled);
    eventos_->SetButtons(enabled);
    historico_->SetButtons(enabled);
    configuracao_->SetButtons(enabled);
    cartoes_->SetButtons(enabled);
}

void TForm1::ApplyAccessLevel(int tipo, double firmware)
{
    // For a technician, a type below kTipoIdentificador hides diagnostics, events and cards. The
    // wireless page also needs firmware 3.2 or later and the wireless file present. Debug level
    // shows all four whatever the controller. The configuration page is never changed here.
    const bool identificador = tipo >= protocol::kTipoIdentificador;
    if (nivel_ == kTecnico) {
        for (int pagina : {kPaginaDiagnostico, kPaginaEventos, kPaginaCartoes})
            MostraPagina(pagina, identificador);
        const bool wireless = identificador && firmware >= 3.2 && files::ExisteArquivoWireless();
        MostraPagina(kPaginaWireless, wireless);
    } else if (nivel_ == kTecnicoDebug) {
        for (int pagina : {kPaginaDiagnostico, kPaginaEventos, kPaginaCartoes, kPaginaWireless})
            MostraPagina(pagina, true);
    }
    // Runs at every level, so a page hidden just now is left at once.
    SaiDePaginaProibida();
}

void TForm1::MostraPagina(int pagina, bool visivel)
{
    // A hidden tab alone is still reached by the wheel and the keys of the
    // tab bar; a disabled one is skipped by them, and its page takes no
    // input either.
    PageControl1->setTabEnabled(pagina, visivel);
    PageControl1->setTabVisible(pagina, visivel);
    if (visivel)
        return;
    // A dialog the page opened would stay up disabled with the page,
    // holding the window modal with buttons nobody can press.
    for (QDialog* aberto : PageControl1->widget(pagina)->findChildren<QDialog*>())
        if (aberto->isVisible())
            aberto->reject();
}

void TForm1::SaiDePaginaProibida()
{
    if (!PaginaPermitida(PageControl1->currentIndex()))
        PageControl1->setCurrentIndex(kPaginaAbastecimentos);
}

bool TForm1::TabVisivel(int pagina) const { return PageControl1->isTabVisible(pagina); }

bool TForm1::PaginaPermitida(int pagina) const
{
    // The range check also covers -1, which currentIndex returns when the tab widget has no pages.
    return pagina >= 0 && pagina < kPaginas && PageControl1->isTabVisible(pagina) &&
           PageControl1->isTabEnabled(pagina);
}

bool TForm1::PodeEnviar(int pagina, Envio envio) const
{
    // "Limpar memória" is the technicians' on a page every level has.
    if (envio == Envio::ApagaAbastecimentos && nivel_ < kTecnico)
        return false;
    return PaginaPermitida(pagina);
}

QString TForm1::StatusPanel(int painel) const { return StatusBar1[painel]->text(); }

void TForm1::SetStatusPanel(int painel, const QString& texto) { StatusBar1[painel]->setText(texto); }

void TForm1::Button34Click()
{
    // Any caption other than "Conectar RXU" closes the reader. The caption itself changes only in
    // ComPortRXUAfterOpen and ComPortRXUAfterClose, which the reader link calls back.
    if (Button34->text() != kConectarRXU) {
        rxu_->Fecha();
        return;
    }
    const auto status = rxu_->Abre(ComComboBox1->currentText().toStdString());
    if (!status.ok())
        ShowError(platform::StatusText(status));
}

void TForm1::ComPortRXUAfterOpen()
{
    Button34->setText(kDesconectarRXU);
    ComComboBox1->setEnabled(false);
    imgRXU->SetPicture(Figura::Livre);
    // Tells the card editor whether the reader is there to read codes into it.
    cartoes_->Editor().SetRXUAberta(true);
}

void TForm1::ComPortRXUAfterClose()
{
    Button34->setText(kConectarRXU);
    ComComboBox1->setEnabled(true);
    imgRXU->SetPicture(Figura::Bloqueada);
    cartoes_->Editor().SetRXUAberta(false);
}

void TForm1::MostraLeituraCartao(const QString& leitura)
{
    if (threadLan_ && threadLan_->GetFlTerminal())
        QApplication::beep();
    // Every reading whose second character is not '#' is confirmed to the controller with no reply
    // expected. That includes texts shorter than two characters.
    if (leitura.size() < 2 || leitura[1] != '#') {
        if (threadLan_)
            threadLan_->EnviaComando(protocol::ComandoConfirmaCartao(), protocol::kSemResposta);
    }
}

}  // namespace dvq::ui
