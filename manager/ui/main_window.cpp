#include "main_window.h"

#include "debug_window.h"
#include "connecting_dialog.h"
#include "details_dialog.h"
#include "grid_lines.h"
#include "live_view_panels.h"
#include "message_dialog.h"
#include "program_version.h"
#include "regional_settings.h"

#include "dvq/files/wireless_file.h"
#include "dvq/transport/link_trace.h"
#include "dvq/protocol/commands.h"
#include "dvq/protocol/event_names.h"
#include "dvq/protocol/fuelling.h"
#include "dvq/protocol/nozzle.h"
#include "platform/text/cp1252.h"
#include "platform/vcl/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace dvq::ui {

namespace {

namespace protocol = dvq::protocol;

// The eight channels by four nozzles of the pump panels: "E1" to "E4" across,
// "C1" to "C8" down; make(k) gives the widget of nozzle position k (0 to 31).
template <class Make>
void FillNozzleGrid(QGridLayout* grid, QWidget* parent, Make make)
{
    for (int bico = 1; bico <= 4; ++bico)
        grid->addWidget(new QLabel(QString("E%1").arg(bico), parent), 0, bico, Qt::AlignCenter);
    for (int k = 0; k < 32; ++k) {
        const int canal = k / 4 + 1;
        if (k % 4 == 0)
            grid->addWidget(new QLabel(QString("C%1").arg(canal), parent), canal, 0);
        grid->addWidget(make(k), canal, k % 4 + 1);
    }
}

constexpr const char* kFechaEthernet = "Fecha Ethernet";
constexpr const char* kConectarEthernet = "Conectar Ethernet";
constexpr const char* kConectarSerial = "Conectar RS-232";
constexpr const char* kMaker = "Tarvolen";

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The link's texts for the window, other than the terminal lines, are UTF-8.
QString Texto(const std::string& utf8) { return QString::fromStdString(utf8); }

QStringList Numeros(int from, int to)
{
    QStringList lista;
    for (int n = from; n <= to; ++n)
        lista << QString("%1").arg(n, 2, 10, QChar('0'));
    return lista;
}

void Titulos(platform::vcl::TStringGrid& grade, const QStringList& titulos)
{
    grade.SetColCount(int(titulos.size()));
    for (int column = 0; column < titulos.size(); ++column)
        grade.SetCell(column, 0, titulos[column]);
    SetGridTag(grade, 1);
}

QString NomePonto(const char* prefixo, int k, bool comE)
{
    const int canal = k / 4 + 1;
    const int bico = k % 4 + 1;
    return comE ? QString("%1C%2E%3").arg(prefixo).arg(canal).arg(bico)
                : QString("%1%2%3").arg(prefixo).arg(canal).arg(bico);
}

platform::vcl::TStringGrid* NovaGrade(QWidget* parent, const QString& nome)
{
    auto* grade = new platform::vcl::TStringGrid(parent);
    grade->setObjectName(nome);
    return grade;
}

}  // namespace

std::optional<PontoSelecionado> PontoDoNomeDiagnostico(const QString& nome)
{
    QString ponto;
    if (nome.startsWith("LabelS"))
        ponto = nome.mid(6, 4);
    else if (nome.startsWith("Label"))
        ponto = nome.mid(5, 4);
    else if (nome.startsWith("S"))
        ponto = nome.mid(1);
    else
        ponto = nome;
    if (ponto.size() != 4 || ponto[0] != 'C' || ponto[2] != 'E' || !ponto[1].isDigit() || !ponto[3].isDigit())
        return std::nullopt;
    return PontoSelecionado{ponto[1], ponto[3]};
}

TForm1::TForm1(MainWindowEnvironment environment, NivelAcesso nivel, QWidget* parent)
    : QMainWindow(parent), env_(std::move(environment)), nivel_(nivel)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QWidget(central);
    BuildConnectionBar(bar);
    layout->addWidget(bar);

    PageControl1 = new QTabWidget(central);
    PageControl1->addTab(BuildPageAbastecimentos(), "Abastecimentos");
    PageControl1->addTab(BuildPageTerminal(), "Terminal");
    PageControl1->addTab(BuildPageDiagnostico(), U("Diagnóstico"));
    PageControl1->addTab(BuildPageEventos(), "Eventos");
    PageControl1->addTab(BuildPageConfiguracao(), U("Configuração"));
    PageControl1->addTab(BuildPageCartoes(), U("Cartões"));
    PageControl1->addTab(BuildPageHistorico(), U("Histórico"));
    MemoMensagens = new QPlainTextEdit;
    PageControl1->addTab(MemoMensagens, "Mensagens");
    GridID = NovaGrade(nullptr, "GridID");
    PageControl1->addTab(GridID, U("Identificações"));
    PageControl1->addTab(BuildPageWireless(), "Wireless");
    for (int pagina : {kPaginaMensagens, kPaginaIdentificacoes, kPaginaWireless})
        PageControl1->setTabVisible(pagina, false);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    for (int i = 0; i < 3; ++i) {
        StatusBar1[i] = new QLabel(this);
        statusBar()->addWidget(StatusBar1[i], i == 1 ? 1 : 0);
    }
    StatusBar1[0]->setMinimumWidth(120);
    StatusBar1[2]->setMinimumWidth(80);

    Form10 = new TForm10(this);
    paineis_ = std::make_unique<LiveViewPanels>(*this, LiveViewLink{});
    popupMenu = [](QMenu& menu, QPoint posicao) { menu.popup(posicao); };

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    FormCreate();
}

TForm1::~TForm1()
{
    if (threadLan_)
        threadLan_->Encerra();
}

void TForm1::BuildConnectionBar(QWidget* bar)
{
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    ComboBox7 = new QComboBox(bar);
    for (int n = 1; n <= 16; ++n)
        ComboBox7->addItem(QString("COM%1").arg(n));
    Button6 = new QPushButton(kConectarSerial, bar);
    imgSerial = new ImageBox(bar);
    editIP = new QLineEdit("192.168.0.91", bar);
    editIP->setMaximumWidth(130);
    Button7 = new QPushButton(kConectarEthernet, bar);
    imgLan = new ImageBox(bar);
    imgRede = new ImageBox(bar);
    imgRede->setToolTip("Rede");
    TrackBar1 = new QSlider(Qt::Horizontal, bar);
    TrackBar1->setRange(50, 1000);
    TrackBar1->setSingleStep(50);
    TrackBar1->setPageStep(50);
    TrackBar1->setValue(500);
    TrackBar1->setMaximumWidth(120);
    TrackBar1->setToolTip("Intervalo de leitura (ms)");
    DisplayFirmSerial = new QLabel(bar);
    DisplayMonSerial = new QLabel(bar);
    DisplayBatSerial = new QLabel(bar);
    LabelSerie = new QLabel(bar);
    for (QLabel* display : {DisplayFirmSerial, DisplayMonSerial, DisplayBatSerial, LabelSerie}) {
        display->setMinimumWidth(50);
        display->setFrameShape(QFrame::StyledPanel);
    }
    layout->addWidget(ComboBox7);
    layout->addWidget(Button6);
    layout->addWidget(imgSerial);
    layout->addSpacing(12);
    layout->addWidget(editIP);
    layout->addWidget(Button7);
    layout->addWidget(imgLan);
    layout->addSpacing(12);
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

    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
}

QWidget* TForm1::BuildPageAbastecimentos()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    Panel23 = new QWidget(page);
    Panel23->setMinimumSize(618, 354);
    auto* left = new QVBoxLayout(Panel23);
    left->setContentsMargins(0, 0, 0, 0);
    Label44 = new QLabel(U("Bem vindo ao DVQManager R7Q"), Panel23);
    Label44->setStyleSheet("font-weight: bold; font-size: 14px;");
    left->addWidget(Label44);
    PanelBemVindo = new QWidget(Panel23);
    auto* welcome = new QVBoxLayout(PanelBemVindo);
    Image46 = new QLabel(PanelBemVindo);
    Image46->setPixmap(Pixmap(Figura::Abastecendo).scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image46->setAlignment(Qt::AlignCenter);
    welcome->addWidget(Image46, 1);
    GridAb = NovaGrade(Panel23, "GridAb");
    left->addWidget(PanelBemVindo, 1);
    left->addWidget(GridAb, 1);
    GridVs = NovaGrade(Panel23, "GridVs");
    GridVs->setMaximumHeight(150);
    left->addWidget(GridVs);
    Panel11 = new QWidget(Panel23);
    auto* tools = new QHBoxLayout(Panel11);
    tools->setContentsMargins(0, 0, 0, 0);
    CheckBox2 = new QCheckBox("Limpar Abastecidas", Panel11);
    Button10 = new QPushButton(U("Limpar memória"), Panel11);
    tools->addWidget(CheckBox2);
    tools->addStretch();
    tools->addWidget(Button10);
    left->addWidget(Panel11);
    layout->addWidget(Panel23, 3);

    auto* pumps = new QGroupBox("Bombas", page);
    auto* grid = new QGridLayout(pumps);
    grid->setSpacing(2);
    FillNozzleGrid(grid, pumps, [&](int k) {
        auto* cell = new QWidget(pumps);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(1);
        st[k] = new ImageBox(cell);
        st[k]->setObjectName(QString("st%1").arg(k + 1));
        tagSt[k] = new ImageBox(cell);
        tagSt[k]->setObjectName(QString("tag%1").arg(k + 1));
        tagSt[k]->setFixedWidth(24);
        cellLayout->addWidget(st[k]);
        cellLayout->addWidget(tagSt[k]);
        return cell;
    });
    Image11 = new QLabel(pumps);
    grid->addWidget(Image11, 9, 0, 1, 5);
    grid->setRowStretch(9, 1);
    layout->addWidget(pumps, 2);

    connect(GridAb, &QTableWidget::cellDoubleClicked, this, [this] { GridAbDblClick(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    return page;
}

QWidget* TForm1::BuildPageTerminal()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* kinds = new QGroupBox("Comando", page);
    auto* kindsLayout = new QVBoxLayout(kinds);
    const char* captions[8] = {"Leitura de totais", "Modo de operação", "PRESET", "Comando Manual",
                               "Gravação de totais", "Fator Multiplicador", "Leitura Nro. de série",
                               "Alteração de P. Unitário"};
    for (int i = 0; i < 8; ++i) {
        RadioButton[i] = new QRadioButton(U(captions[i]), kinds);
        kindsLayout->addWidget(RadioButton[i]);
        connect(RadioButton[i], &QRadioButton::clicked, this, [this, i] { RadioButtonClick(i + 1); });
    }
    RadioButton[0]->setChecked(true);
    Memo4 = new QPlainTextEdit(kinds);
    Memo4->setMaximumHeight(60);
    kindsLayout->addWidget(Memo4);
    // One of the three field panels shows at a time, by the kind of command.
    PanBicoModo = new QWidget(kinds);
    auto* bicoModo = new QFormLayout(PanBicoModo);
    comboBicoModo = new QComboBox(PanBicoModo);
    ComboModo = new QComboBox(PanBicoModo);
    ComboModo->addItems({"L - Litros (8)", "$ - Dinheiro", U("U - Preço Unitário"), "P - Ponteiro", "D - Densidade",
                         "l - Litros (10)"});
    bicoModo->addRow("Bico", comboBicoModo);
    bicoModo->addRow("Modo", ComboModo);
    PanBicoValor = new QWidget(kinds);
    auto* bicoValor = new QFormLayout(PanBicoValor);
    ComboBicoVal = new QComboBox(PanBicoValor);
    TextValor = new QLineEdit(PanBicoValor);
    bicoValor->addRow("Bico", ComboBicoVal);
    bicoValor->addRow("Valor", TextValor);
    PanComando = new QWidget(kinds);
    auto* comando = new QFormLayout(PanComando);
    textComando = new QLineEdit(PanComando);
    CheckBox1 = new QCheckBox("Checksum", PanComando);
    comando->addRow("Comando manual", textComando);
    comando->addRow(CheckBox1);
    for (int k = 0; k < 32; ++k) {
        const QString texto = QString::fromStdString(protocol::TextoListaBico(k / 4 + 1, k % 4 + 1));
        comboBicoModo->addItem(texto);
        ComboBicoVal->addItem(texto);
    }
    for (QWidget* panel : {PanBicoModo, PanBicoValor, PanComando}) {
        panel->layout()->setContentsMargins(0, 0, 0, 0);
        kindsLayout->addWidget(panel);
    }
    PanBicoValor->hide();
    PanComando->hide();
    Button1 = new QPushButton("Envia Comando", kinds);
    kindsLayout->addWidget(Button1);
    kindsLayout->addStretch();
    layout->addWidget(kinds);

    auto* right = new QVBoxLayout;
    Memo1 = new QPlainTextEdit(page);
    Memo1->setReadOnly(true);
    terminalPermanente = new QPlainTextEdit(page);
    terminalPermanente->setReadOnly(true);
    terminalPermanente->hide();
    auto* buttons = new QHBoxLayout;
    Button11 = new QPushButton("Pausar terminal", page);
    Button2 = new QPushButton("Limpar terminal", page);
    buttons->addWidget(Button11);
    buttons->addWidget(Button2);
    buttons->addStretch();
    right->addWidget(Memo1, 1);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    return page;
}

QWidget* TForm1::BuildPageDiagnostico()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    for (bool sensores : {false, true}) {
        auto* box = new QGroupBox(sensores ? "Sensores" : "Bombas", page);
        auto* grid = new QGridLayout(box);
        FillNozzleGrid(grid, box, [&, sensores](int k) {
            auto* cell = new QWidget(box);
            auto* cellLayout = new QVBoxLayout(cell);
            cellLayout->setContentsMargins(0, 0, 0, 0);
            cellLayout->setSpacing(0);
            auto* figura = new ImageBox(cell);
            figura->setObjectName(NomePonto(sensores ? "S" : "", k, true));
            auto* rotulo = new ClickLabel(cell);
            rotulo->setObjectName(NomePonto(sensores ? "LabelS" : "Label", k, true));
            rotulo->setAlignment(Qt::AlignCenter);
            rotulo->setMinimumWidth(48);
            cellLayout->addWidget(figura);
            cellLayout->addWidget(rotulo);
            (sensores ? SC : C)[k] = figura;
            (sensores ? LabelSC : LabelC)[k] = rotulo;
            connect(figura, &ImageBox::clicked, this,
                    [this](ImageBox* self, QPoint posicao) { C1E1Click(self->objectName(), posicao); });
            connect(rotulo, &ClickLabel::clicked, this,
                    [this](ClickLabel* self, QPoint posicao) { C1E1Click(self->objectName(), posicao); });
            return cell;
        });
        layout->addWidget(box);
    }

    popup1 = new QMenu(this);
    connect(popup1->addAction("Configurar bomba"), &QAction::triggered, this, [this] { Habilita1Click(); });
    connect(popup1->addAction("Desconfigurar bomba"), &QAction::triggered, this, [this] { Desabilita1Click(); });
    popup1->addSeparator();
    connect(popup1->addAction("Configurar identificador"), &QAction::triggered, this,
            [this] { ConfigurarIdentificador1Click(); });
    connect(popup1->addAction("Desconfigurar identificador"), &QAction::triggered, this,
            [this] { DesconfigurarIdentificador1Click(); });
    connect(popup1->addAction("Habilitar identificador"), &QAction::triggered, this,
            [this] { Habilitaridentificador1Click(); });
    connect(popup1->addAction("Desabilitar identificador"), &QAction::triggered, this,
            [this] { Desabilitaridentificador1Click(); });
    return page;
}

QWidget* TForm1::BuildPageEventos()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    StringEvents = NovaGrade(page, "StringEvents");
    layout->addWidget(StringEvents, 1);
    auto* buttons = new QHBoxLayout;
    const char* captions[5] = {"Ler todos", "Ler últimos 1000", "Ler últimos 500", "Ler últimos 100",
                               "Ler últimos 50"};
    for (int i = 0; i < 5; ++i) {
        BotoesEventos[i] = new QPushButton(U(captions[i]), page);
        buttons->addWidget(BotoesEventos[i]);
    }
    connect(BotoesEventos[0], &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(BotoesEventos[1], &QPushButton::clicked, this, [this] { Button13Click(); });
    connect(BotoesEventos[2], &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(BotoesEventos[3], &QPushButton::clicked, this, [this] { Button15Click(); });
    connect(BotoesEventos[4], &QPushButton::clicked, this, [this] { Button16Click(); });
    buttons->addStretch();
    Button17 = new QPushButton("Salvar", page);
    Button32 = new QPushButton("Abrir", page);
    buttons->addWidget(Button17);
    buttons->addWidget(Button32);
    connect(Button17, &QPushButton::clicked, this, [this] { Button17Click(); });
    connect(Button32, &QPushButton::clicked, this, [this] { Button32Click(); });
    layout->addLayout(buttons);
    return page;
}

QWidget* TForm1::BuildPageConfiguracao()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    auto* clock = new QGroupBox(U("Relógio"), page);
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

    auto* channel = new QGroupBox("Canal", page);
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
    memoConfig = new QPlainTextEdit(page);
    memoConfig->setReadOnly(true);
    auto* readButtons = new QHBoxLayout;
    Button25 = new QPushButton(U("Ler Configuração"), page);
    Button18 = new QPushButton("Limpa", page);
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
    return page;
}

QWidget* TForm1::BuildPageCartoes()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    StringGrid3 = NovaGrade(page, "StringGrid3");
    layout->addWidget(StringGrid3, 1);
    auto* buttons = new QHBoxLayout;
    btAltCard = new QPushButton("Alterar", page);
    btDelCard = new QPushButton("Apagar", page);
    buttons->addStretch();
    buttons->addWidget(btAltCard);
    buttons->addWidget(btDelCard);
    layout->addLayout(buttons);
    return page;
}

QWidget* TForm1::BuildPageHistorico()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    PageControl2 = new QTabWidget(page);
    StringGrid2 = NovaGrade(nullptr, "StringGrid2");
    MemoHistorico = new QPlainTextEdit;
    MemoHistorico->setReadOnly(true);
    StringGrid5 = NovaGrade(nullptr, "StringGrid5");
    PageControl2->addTab(StringGrid2, U("Histórico"));
    PageControl2->addTab(MemoHistorico, "Texto");
    PageControl2->addTab(StringGrid5, "Erros");
    layout->addWidget(PageControl2);
    return page;
}

QWidget* TForm1::BuildPageWireless()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    for (bool sinal : {false, true}) {
        auto* box = new QGroupBox(sinal ? "Sinal (RSSI)" : "Qualidade do link (LQI)", page);
        auto* grid = new QGridLayout(box);
        FillNozzleGrid(grid, box, [&, sinal](int k) {
            auto* figura = new ImageBox(box);
            figura->setObjectName(NomePonto(sinal ? "RSSI" : "LQI", k, false));
            (sinal ? RSSI : LQI)[k] = figura;
            connect(figura, &ImageBox::clicked, this,
                    [this](ImageBox* self, QPoint posicao) { LQI11Click(self->objectName(), posicao); });
            return figura;
        });
        layout->addWidget(box);
    }
    Popup2 = new QMenu(this);
    connect(Popup2->addAction("Habilitar Wireless"), &QAction::triggered, this, [this] { HabilitarWireless2Click(); });
    connect(Popup2->addAction("Desabilitar Wireless"), &QAction::triggered, this,
            [this] { DesabilitarWireless2Click(); });
    return page;
}

void TForm1::Guarded(const char* passo, const char* erro, const std::function<void()>& step)
{
    try {
        env_.trace.Method(passo);
        step();
    } catch (const std::exception&) {
        platform::vcl::MessageDlg(erro, platform::vcl::MsgDlgType::Error, platform::vcl::mbOK, this);
    }
}

void TForm1::FormCreate()
{
    versao_ = env_.versao;
    Guarded("InicializaRegionalSettings", "Erro Init.1", [] { InicializaRegionalSettings(); });
    Guarded("InicializaGrids", "Erro Init.2", [this] { InicializaGrids(); });
    Guarded("InicializaEventos", "Erro Init.3", [this] { InicializaEventos(); });
    Guarded("InicializaArrays", "Erro Init.4", [this] { InicializaArrays(); });
    Guarded("InicializaGraphics", "Erro Init.5", [this] { InicializaGraphics(); });
    Guarded("InicializaTagType", "Erro Init.6", [this] { InicializaTagType(); });
    Guarded("Fim", "Erro Init.7", [] {});
}

void TForm1::InicializaGrids()
{
    for (platform::vcl::TStringGrid* grade : {GridAb, GridVs, StringEvents, StringGrid3, StringGrid2, GridID})
        LimpaGrade(*grade);
    Titulos(*GridAb, {"Bico", "Total R$", "Volume", "Hora", "P.U.", "Encerrante", U("Identificação 1"),
                      U("Identificação 2"), U("Índice"), U("Informação completa")});
    Titulos(*GridVs, {"Bico", "Volume", "TAG"});
    // The tenth, untitled column keeps each event's whole reply.
    Titulos(*StringEvents, {U("Número"), "Vr.", "Data/Hora", "Evento", "P1", "P2", "P3", "P4", "P5", ""});
    Titulos(*StringGrid3, {U("Índice"), U("Identificação"), "Tipo", "B", "T", "L", "T1-Inicio", "T1-Fim",
                           "T2-Inicio", "T2-Fim"});
    Titulos(*StringGrid5, {"Registro", "Erro"});
    Titulos(*StringGrid2, {"Reg.", "Bico", "P.U.", "Volume", "Total R$", "Data/Hora", "Tempo", "Enc.Anterior",
                           "Enc.Atual", "Enc.Calculado", U("Diferença"), "Erro", "TAG", "String"});
    Titulos(*GridID, {U("Código do cartão"), "Sensor", U("Horário"), "Data", "Nome", "Imagem"});
    gradesHistorico_.assign(1, GradeHistorico{StringGrid2, U("Histórico")});
}

void TForm1::InicializaEventos()
{
    tabelaEventos_.clear();
    for (std::string_view nome : protocol::NomesEventos())
        tabelaEventos_.emplace_back(nome);
}

void TForm1::InicializaArrays()
{
    tabelaTipos_.fill(QString());
}

void TForm1::InicializaGraphics()
{
    resize(1001, 619);
    for (QLabel* figura : {Image46, Image11})
        figura->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    PageControl1->setCurrentIndex(kPaginaAbastecimentos);
    for (ImageBox* link : {imgSerial, imgLan, imgRede})
        link->SetPicture(Figura::Bloqueada);
    for (QComboBox* lista : {ComboHora, ComboMinuto, ComboDia, ComboMes, ComboAno})
        lista->setCurrentIndex(0);
    terminalPermanente->clear();
    for (auto* figuras : {&C, &SC})
        for (ImageBox* figura : *figuras)
            figura->SetPicture(Figura::Vazio);
    for (auto* rotulos : {&LabelC, &LabelSC})
        for (ClickLabel* rotulo : *rotulos)
            rotulo->clear();
    for (auto* figuras : {&LQI, &RSSI})
        for (ImageBox* figura : *figuras)
            figura->SetPicture(Figura::Wifi0);
    for (ImageBox* figura : tagSt) {
        figura->SetPicture(Figura::Falha);
        figura->hide();
    }
    GridAb->hide();
    // Until a link opens only the connect buttons can be used.
    SetButtons(false);
    Button6->setEnabled(true);
    Button7->setEnabled(true);
}

void TForm1::InicializaTagType()
{
    static constexpr const char* kTipos[15] = {
        "TAG Veículo",         "TAG Máquina de lavar", "Reservado",           "Cliente Nível 1",
        "Cliente Nível 2",     "Cliente Nível 3",      "Funcionário Nível 1", "Funcionário Nível 2",
        "Funcionário Nível 3", "Funcionário Nível 4",  "Funcionário Nível 5", "Funcionário Nível 6",
        "Gerente Nível 1",     "Gerente Nível 2",      "Controle Total"};
    for (int tipo = 1; tipo <= 15; ++tipo)
        tabelaTipos_[tipo] = U(kTipos[tipo - 1]);
}

void TForm1::FormShow()
{
    if (nivel_ == kCliente) {
        for (int pagina : {kPaginaDiagnostico, kPaginaEventos, kPaginaConfiguracao, kPaginaCartoes})
            PageControl1->setTabVisible(pagina, false);
        CheckBox2->setEnabled(false);
        CheckBox2->hide();
        GridAb->show();
        GridVs->show();
        PageControl1->setCurrentIndex(kPaginaAbastecimentos);
        Button10->hide();
        Panel11->hide();
    } else if (nivel_ == kTecnicoDebug) {
        env_.debug.show();
    }
    setWindowTitle("DVQManager R7Q Vr. " + QString::fromStdString(TextoVersao(versao_)) + " - " + U(kMaker));
    for (ImageBox* figura : st)
        figura->SetPicture(Figura::Falha);
    CreateThreads();
}

void TForm1::CreateThreads()
{
    if (env_.createLinkThread)
        threadLan_ = env_.createLinkThread(*this);
    if (threadLan_)
        paineis_->SetLink(threadLan_->ParaPaineis());
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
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
    if (fechando_)
        return;
    fechando_ = true;
    try {
        if (threadLan_) {
            threadLan_->Encerra();
            paineis_->SetLink({});
            threadLan_.reset();
        }
        if (env_.closeLogin)
            env_.closeLogin();
    } catch (const std::exception&) {
        platform::vcl::MessageDlg("Ex.2", platform::vcl::MsgDlgType::Error, platform::vcl::mbOK, this);
        QApplication::exit(0);
    }
}

void TForm1::PageControl1Change()
{
    if (PageControl1->currentIndex() == kPaginaDiagnostico)
        paineis_->ResetDiagnosticos();
    if (threadLan_)
        threadLan_->SetInitBuffCommand();
}

void TForm1::IndySocket1Connected()
{
    env_.conectando.EtapaConcluida(1, true);
    if (threadLan_)
        threadLan_->ContinueTerminal();
    Button7->setText(kFechaEthernet);
    Button7->setEnabled(true);
    imgLan->SetPicture(Figura::Livre);
    SetButtons(true);
    // Only one link is open at a time: the serial button stays off while the
    // TCP link is up.
    Button6->setEnabled(false);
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
    if (Button6->text() != kConectarSerial) {
        threadLan_->SetSerialClose(true);
        return;
    }
    const QString porta = ComboBox7->currentText();
    SetStatusPanel(1, "Tentando conectar em " + porta);
    threadLan_->SetSerialClose(false);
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
    if (Button7->text() != kConectarEthernet) {
        threadLan_->SetSocketClose(true);
        return;
    }
    const QString host = editIP->text();
    SetStatusPanel(1, "Tentando conectar em " + host);
    threadLan_->SetSocketClose(false);
    Button6->setEnabled(false);
    Button7->setEnabled(false);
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

int TForm1::ActivePage() const { return PageControl1->currentIndex(); }

bool TForm1::LimparAbastecidas() const { return CheckBox2->isChecked(); }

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
    if (stage == 1)
        conectando.Timer1->SetEnabled(true);
}

void TForm1::StageDone(int stage) { env_.conectando.EtapaConcluida(stage, true); }

void TForm1::StageFailed(int stage)
{
    env_.conectando.EtapaConcluida(stage, false);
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
    Button6->setText("Fecha Serial");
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
    Button6->setText(kConectarSerial);
    ComboBox7->setEnabled(true);
    SetButtons(false);
    EnableConnectButtons();
    for (QLabel* display : {DisplayFirmSerial, DisplayMonSerial, DisplayBatSerial, LabelSerie})
        display->clear();
    if (threadLan_) {
        threadLan_->SetSerialClose(false);
        threadLan_->ResetIdentificacao();
    }
}

void TForm1::TraceRXU(const std::string& line)
{
    // Terminal lines carry the controller's 8-bit bytes as they came.
    const QString texto = QString::fromStdString(platform::text::Cp1252ToUtf8(line));
    if (threadLan_ && threadLan_->GetFlTerminal())
        Memo1->appendPlainText(texto);
    terminalPermanente->appendPlainText(texto);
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
            form.MostraLeituraCartao(QString::fromStdString(r.texto));
        }
    };
    std::visit(Mostra{*this}, resposta);
}

void TForm1::IdentificationChanged(const dvq::protocol::Identificacao& identificacao)
{
    DisplayBatSerial->setText(Texto(protocol::TextoBateria(identificacao.bateria)));
    DisplayFirmSerial->setText(Texto(identificacao.textoFirmware));
    DisplayMonSerial->setText(Texto(identificacao.textoMonitor));
    SetNetworkPicture(identificacao.rede);
    ApplyAccessLevel(identificacao.tipo, identificacao.firmware.Valor());
}

void TForm1::IndySocket1Disconnected()
{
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
}

int TForm1::CriaPaginaHistorico(const QString& nome)
{
    const int n = int(gradesHistorico_.size());
    auto* grade = NovaGrade(nullptr, QString("SG%1").arg(n));
    grade->SetColCount(StringGrid2->ColCount());
    grade->horizontalHeader()->setDefaultSectionSize(StringGrid2->horizontalHeader()->defaultSectionSize());
    grade->verticalHeader()->setDefaultSectionSize(StringGrid2->verticalHeader()->defaultSectionSize());
    grade->setSelectionBehavior(StringGrid2->selectionBehavior());
    grade->setSelectionMode(StringGrid2->selectionMode());
    grade->setFrameShape(QFrame::NoFrame);
    grade->SetRowCount(10000);
    for (int column = 0; column < StringGrid2->ColCount(); ++column) {
        grade->setColumnWidth(column, StringGrid2->columnWidth(column));
        grade->SetCell(column, 0, StringGrid2->Cells(column, 0));
    }
    SetGridTag(*grade, 1);
    PageControl2->addTab(grade, nome);
    gradesHistorico_.push_back(GradeHistorico{grade, nome.left(10)});
    return n;
}

QList<QPushButton*> TForm1::BotoesDoLink() const
{
    QList<QPushButton*> botoes{Button1, Button6, Button7, Button10, Button11, Button17, Button18, Button19,
                               Button23, Button24, Button25, btAltCard, btDelCard};
    for (QPushButton* botao : BotoesEventos)
        botoes << botao;
    return botoes;
}

void TForm1::SetButtons(bool enabled)
{
    for (QPushButton* botao : BotoesDoLink())
        botao->setEnabled(enabled);
}

void TForm1::ApplyAccessLevel(int tipo, double firmware)
{
    const bool identificador = tipo >= protocol::kTipoIdentificador;
    if (nivel_ == kTecnico) {
        for (int pagina : {kPaginaDiagnostico, kPaginaEventos, kPaginaCartoes})
            PageControl1->setTabVisible(pagina, identificador);
        const bool wireless = identificador && firmware >= 3.2 && files::ExisteArquivoWireless();
        PageControl1->setTabVisible(kPaginaWireless, wireless);
    } else if (nivel_ == kTecnicoDebug) {
        for (int pagina : {kPaginaDiagnostico, kPaginaEventos, kPaginaCartoes, kPaginaWireless})
            PageControl1->setTabVisible(pagina, true);
    }
}

bool TForm1::TabVisivel(int pagina) const { return PageControl1->isTabVisible(pagina); }

QString TForm1::StatusPanel(int painel) const { return StatusBar1[painel]->text(); }

void TForm1::SetStatusPanel(int painel, const QString& texto) { StatusBar1[painel]->setText(texto); }

void TForm1::FormatAb(const QString& resposta)
{
    const auto abastecimento = protocol::DecodificaAbastecimento(resposta.toStdString());
    if (!abastecimento)
        return;
    const auto t = [](const std::string& texto) { return QString::fromStdString(texto); };
    const QString hora = t(abastecimento->hora) + ":" + t(abastecimento->minuto);
    const QStringList campos{t(abastecimento->bico),        t(abastecimento->total),  t(abastecimento->volume),
                             hora,                          t(abastecimento->precoUnitario),
                             t(abastecimento->totalizador), t(abastecimento->tag1),   t(abastecimento->tag2),
                             t(abastecimento->endereco),    resposta};
    AdicionaLinha(campos.join(';') + ';', *GridAb);
}

void TForm1::MostraLeituraCartao(const QString& leitura)
{
    if (threadLan_ && threadLan_->GetFlTerminal())
        QApplication::beep();
    if (leitura.size() < 2 || leitura[1] != '#') {
        if (threadLan_)
            threadLan_->EnviaComando(protocol::ComandoConfirmaCartao(), protocol::kSemResposta);
    }
}

void TForm1::GridAbDblClick()
{
    const int row = GridAb->currentRow();
    if (row < GridAb->FixedRows())
        return;
    QStringList nomes;
    QStringList valores;
    for (int column = 0; column < GridAb->ColCount(); ++column) {
        nomes << GridAb->Cells(column, 0);
        valores << GridAb->Cells(column, row);
    }
    Form10->SetTitulo("Abastecimento");
    Form10->MostraDetalhes(nomes.join(';'), valores.join(';'), GridAb->Cells(9, row));
    Form10->show();
}

void TForm1::CheckBox2Click()
{
    const bool marcado = CheckBox2->isChecked();
    GridAb->setVisible(marcado);
    PanelBemVindo->setVisible(!marcado);
    Label44->setText(marcado ? QString("Abastecimentos") : U("Bem vindo ao DVQManager R7Q"));
}

void TForm1::C1E1Click(const QString& nomeControle, QPoint posicao)
{
    const auto ponto = PontoDoNomeDiagnostico(nomeControle);
    if (!ponto)
        return;
    pontoDiagnostico_ = *ponto;
    popupMenu(*popup1, posicao);
}

void TForm1::Habilita1Click()
{
    // The pump channel configuration dialog opens here for the selected point.
}

void TForm1::Desabilita1Click()
{
    if (!threadLan_ || pontoDiagnostico_.canal.isNull())
        return;
    threadLan_->EnviaConfiguracao("W", "0" + std::string(1, pontoDiagnostico_.canal.toLatin1()), "3A",
                                  "0" + std::string(1, pontoDiagnostico_.bico.toLatin1()), "00");
}

// The page commands below belong to the terminal, events, configuration,
// card and wireless pages and are filled in with them.
void TForm1::Button1Click() {}
void TForm1::Button2Click() {}
void TForm1::Button11Click() {}
void TForm1::Button12Click() {}
void TForm1::Button13Click() {}
void TForm1::Button14Click() {}
void TForm1::Button15Click() {}
void TForm1::Button16Click() {}
void TForm1::Button17Click() {}
void TForm1::Button18Click() {}
void TForm1::Button19Click() {}
void TForm1::Button23Click() {}
void TForm1::Button24Click() {}
void TForm1::Button25Click() {}
void TForm1::Button32Click() {}
void TForm1::ComboBox18Change() {}
void TForm1::RadioButtonClick(int) {}
void TForm1::ConfigurarIdentificador1Click() {}
void TForm1::DesconfigurarIdentificador1Click() {}
void TForm1::Habilitaridentificador1Click() {}
void TForm1::Desabilitaridentificador1Click() {}
void TForm1::LQI11Click(const QString&, QPoint) {}
void TForm1::HabilitarWireless2Click() {}
void TForm1::DesabilitarWireless2Click() {}

}  // namespace dvq::ui
