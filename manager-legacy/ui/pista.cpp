/*
 * Main window of the older manager. It owns the serial port, three timers (polling, the clock-set
 * deadline and the clock label), the frame assembler and the pages, and links the configurator and
 * log-reader pages to the port through lambdas. Opening the port sets the controller's clock; its
 * reply, or the user's consent after five seconds, starts the poll, which cycles through fuelling,
 * status and visualization. Each received byte goes to montador_; each whole reply is routed by
 * pedido_, the kind of the last request, and by the visible page to a display or to a page. The
 * command groups and the terminal build commands from the form, send them and set pedido_ so their
 * replies come back.
 */
#include "pista.h"

#include "formatos.h"
#include "lampada.h"
#include "pagina_configurador.h"
#include "pagina_leitor_log.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/nozzle.h"

#include "platform/paths/drive_path.h"
#include "platform/serial/termios_port.h"
#include "platform/text/cp1252_file.h"
#include "platform/text/date_time_text.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/string_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLCDNumber>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dvq::legacy {

namespace {

namespace proto = dvq::protocol;
using platform::vcl::MessageDlg;
using platform::vcl::MsgDlgType;

constexpr const char* kCredito = "Tarvolen Automação Comercial";
constexpr const char* kNomePrograma = "DVQManager - Tarvolen";
constexpr const char* kDesconhecida = "Automação desconhecida ou não presente";
constexpr const char* kPortaFechada = "Porta Fechada";
constexpr const char* kAbraPorta = "Antes de enviar um comando é necessário abrir a porta serial.";
// The fuelling grid starts with this many rows and doubles when full.
constexpr int kLinhasAbastecimento = 500;
constexpr int kLinhasVisualizacao = 24;
constexpr int kMaxLinhasTerminal = 5000;
constexpr std::uint32_t kVermelho = 0x0000FF;
constexpr std::uint32_t kLima = 0x00FF00;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The first character of a choice such as "L - Encerrante Litros".
std::string Primeira(const QString& texto) { return texto.isEmpty() ? std::string() : S(texto.left(1)); }

// Left-pads a typed number with "0" and writes it back into its box.
std::string Preenche(QLineEdit* box, int largura)
{
    // Example: "350" with width 4 becomes "0350". Text already as long as the width, or longer, is
    // kept unchanged.
    QString t = box->text();
    if (t.size() < largura)
        t = QString(largura - t.size(), QLatin1Char('0')) + t;
    box->setText(t);
    return S(t);
}

// Lists the code of every channel and nozzle. The box is editable, so a typed code can be sent as
// it stands.
QComboBox* ComboBicos(const QString& inicial)
{
    auto* c = new QComboBox;
    c->setEditable(true);
    for (int canal = 1; canal <= proto::kCanais; ++canal)
        for (int bico = 1; bico <= proto::kBicosPorCanal; ++bico)
            c->addItem(Q(*proto::CodigoBico(canal, bico)));
    c->setEditText(inicial);
    return c;
}

// A read-only field where FormatCM writes a command group's reply.
QLineEdit* Resultado()
{
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    return e;
}

}  // namespace

// The port comes from the environment's factory when one is given, otherwise a termios port. The
// timers measure time on the environment's clock.
Tpista::Tpista(Ambiente ambiente, QWidget* parent)
    : QMainWindow(parent),
      ambiente_(std::move(ambiente)),
      comPort1_(std::make_unique<platform::vcl::TComPort>(
          ambiente_.criaPorta ? ambiente_.criaPorta() : std::make_unique<platform::serial::TermiosPort>())),
      timer1_(this, &ambiente_.clock),
      timer2_(this, &ambiente_.clock),
      timer3_(this, &ambiente_.clock)
{
    setObjectName("pista");
    setWindowTitle(QStringLiteral("DVQ Manager Vr. 2.0 - Tarvolen"));
    // The file dialogs and the quit action are filled in only when the environment supplies none.
    if (!ambiente_.escolheLog)
        ambiente_.escolheLog = [this] {
            // The dialog opens in the drive folder that stands for "c:\".
            QFileDialog d(this, QStringLiteral("DVQManager - Gravar log de comunicações"),
                          Q(platform::paths::DriveFolder()));
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setNameFilter(QStringLiteral("Arquivos de log (*.log)"));
            d.setDefaultSuffix(QStringLiteral("log"));
            // A cancelled dialog gives an empty name, which leaves the log off.
            return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? S(d.selectedFiles().front())
                                                                                 : std::string();
        };
    if (!ambiente_.escolheArquivoLog)
        ambiente_.escolheArquivoLog = [this](bool salvar) {
            const QString filtro = salvar ? QStringLiteral("Arquivos de log (*.log)")
                                          : QStringLiteral("Arquivos de log (*.log);;Arquivos de texto (*.txt)");
            const QString f = salvar ? QFileDialog::getSaveFileName(this, {}, {}, filtro)
                                     : QFileDialog::getOpenFileName(this, {}, {}, filtro);
            return S(f);
        };
    if (!ambiente_.encerra)
        ambiente_.encerra = [] { QApplication::quit(); };

    // ComPort1: 9600 8N1, no flow control, DTR on (it powers the controller's
    // line driver), RTS off.
    comPort1_->Dtr = true;
    comPort1_->Rts = false;
    comPort1_->AfterOpen = [this] { ComPort1AfterOpen(); };
    comPort1_->AfterClose = [this] { ComPort1AfterClose(); };
    comPort1_->OnRxChar = [this](int count) { ComPort1RxChar(count); };
    comPort1_->OnError = [this](const platform::Status& s) { LinhaFalhou(s); };

    // Polling stays off until the port opens. timer2_ is the five-second deadline for the clock
    // reply, and timer3_ refreshes the clock label every second.
    timer1_.SetEnabled(false);
    timer1_.OnTimer = [this] { Timer1Timer(); };
    timer2_.SetEnabled(false);
    timer2_.SetInterval(5000);
    timer2_.OnTimer = [this] { Timer2Timer(); };
    timer3_.SetInterval(1000);
    timer3_.OnTimer = [this] { Timer3Timer(); };

    auto* central = new QWidget;
    auto* raiz = new QVBoxLayout(central);
    raiz->addWidget(CriaLegenda());
    auto* meio = new QHBoxLayout;
    pageControl1_ = new QTabWidget;
    pageControl1_->setObjectName("PageControl1");
    pageControl1_->addTab(CriaPaginaAbastecimentos(), QStringLiteral("Abastecimentos / Visualizações"));
    pageControl1_->addTab(CriaPaginaTerminal(), QStringLiteral("Terminal Serial"));
    pageControl1_->addTab(CriaPaginaStatus(), QStringLiteral("Status"));
    pageControl1_->addTab(CriaPaginaLeituraStatus(), QStringLiteral("Leitura status DVQ"));
    configurador_ = new PaginaConfigurador(LigacaoConfigurador{
        [this] { return comPort1_->Connected(); },
        [this](const std::string& texto) { EscreveSerial(texto); },
        [this] {
            // Both port buffers and the assembler's partial frame are emptied, so only bytes
            // received after this point make a reply.
            comPort1_->ClearBuffer(true, true);
            montador_.Limpa();
        },
        [this](std::uint8_t pedido) { pedido_ = pedido; },
        [this](const std::string& linha) { Traca(linha); },
        [this](const std::string& linha) {
            // The communication log is written only when a log file was chosen at the first port
            // opening.
            if (!arquivoLog_.empty())
                esc_log(linha, arquivoLog_);
        },
        [this] { timer1_.SetEnabled(false); },
        [this] {
            // The poll resumes only when automatic reading is checked.
            if (LeituraAutomatica())
                timer1_.SetEnabled(true);
        },
        [this](const QString& texto) { MessageDlg(texto, MsgDlgType::Error, platform::vcl::mbOK, this); },
        [this](const QString& texto) {
            return MessageDlg(texto, MsgDlgType::Confirmation, platform::vcl::mbYes | platform::vcl::mbNo, this) ==
                   platform::vcl::mrYes;
        }},
        ambiente_.clock);
    pageControl1_->addTab(configurador_, QStringLiteral("Configurador DVQ"));
    // These lambdas also use listBox1_ and memo2_, created further on; they are only called after
    // construction.
    leitor_ = new PaginaLeitorLog(LigacaoLeitor{
        [this] { return comPort1_->Connected(); },
        [this](const std::string& texto) { EscreveSerial(texto); },
        [this] {
            comPort1_->ClearBuffer(true, true);
            montador_.Limpa();
        },
        [this](std::uint8_t pedido) { pedido_ = pedido; },
        [this](const std::string& linha) { Traca(linha); },
        [this] {
            // Unchecking automatic reading and running its click handler turns the terminal panel
            // back on; the clock deadline stops too, so no question interrupts the reading.
            checkBox10_->setChecked(false);
            CheckBox10Click();
            timer1_.SetEnabled(false);
            timer2_.SetEnabled(false);
        },
        [this](bool sim) { button7_->setEnabled(sim && comPort1_->Connected()); },
        [this](const QString& texto) { MessageDlg(texto, MsgDlgType::Error, platform::vcl::mbOK, this); },
        [this](bool salvar) { return ambiente_.escolheArquivoLog(salvar); },
        [this] { return platform::text::LocalDateTime(ambiente_.clock.WallNow()).year; },
        [this](const std::vector<std::string>& codigos) {
            listBox1_->clear();
            for (const std::string& c : codigos)
                listBox1_->addItem(Q(c));
        },
        [this](const std::string& linha) { memo2_->appendPlainText(Q(linha)); },
        [this] { return pageControl1_->currentIndex() == kPaginaLeitorLog; }},
        ambiente_.clock);
    pageControl1_->addTab(leitor_, QStringLiteral("Leitor / Analizador de Log"));
    meio->addWidget(pageControl1_, 1);
    // The command side keeps to its width; the pages, whose tabs must all
    // show, take the rest.
    pageControl1_->tabBar()->setUsesScrollButtons(false);
    auto* ladoWidget = new QWidget;
    ladoWidget->setMaximumWidth(400);
    auto* lado = new QVBoxLayout(ladoWidget);
    lado->setContentsMargins(0, 0, 0, 0);
    lado->addWidget(CriaGruposComando());
    lado->addWidget(CriaCanais());
    listBox1_ = new QListWidget;
    listBox1_->setObjectName("ListBox1");
    listBox1_->setMaximumHeight(80);
    lado->addWidget(listBox1_);
    lado->addStretch();
    meio->addWidget(ladoWidget);
    raiz->addLayout(meio, 1);
    raiz->addWidget(CriaPainelInferior());
    setCentralWidget(central);

    // Panel 0 holds the credit, panel 1 the controller's state and panel 2 the port's state; only
    // panels 1 and 2 stretch.
    for (int i = 0; i < 3; ++i) {
        statusBar1_[i] = new QLabel;
        statusBar1_[i]->setObjectName(QStringLiteral("StatusBar1.%1").arg(i));
        statusBar()->addWidget(statusBar1_[i], i == 0 ? 0 : 1);
    }

    // FormCreate.
    Estado(0, QString::fromUtf8(kCredito));
    Estado(1, QString::fromUtf8(kDesconhecida));
    Estado(2, QString::fromUtf8(kPortaFechada));
    pageControl1_->setCurrentIndex(kPaginaAbastecimentos);
    memo1_->clear();
    // Automatic reading starts checked, so the terminal panel starts disabled.
    AplicaLeituraAutomatica();
    // The signal is connected after the first page is chosen, so that choice does not run
    // PageControl1Change.
    connect(pageControl1_, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    // One call now gives the "Relógio" choice its text before timer3_'s first tick.
    Timer3Timer();
}

Tpista::~Tpista()
{
    timer1_.SetEnabled(false);
    // The close then runs nothing from ComPort1AfterClose: no page is told the line closed and no
    // message is queued while the window is being destroyed.
    comPort1_->AfterClose = nullptr;
    comPort1_->Close();
}

QWidget* Tpista::CriaLegenda()
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const std::pair<char, const char*> legenda[] = {{'F', "Falha"},  {'A', "Abastecendo"}, {'B', "Bloqueada"},
                                                    {'L', "Livre"},  {'P', "Pronta"},      {'C', "Concluiu"},
                                                    {'E', "Em espera"}};
    // Each status letter gets a sample lamp in the colour CorDoStatus gives it, so the legend
    // matches the lamps.
    for (const auto& [letra, texto] : legenda) {
        auto* lamp = new Lampada(Lampada::Forma::Retangulo);
        lamp->SetCor(CorDoStatus(letra)->cor);
        l->addWidget(lamp);
        l->addWidget(new QLabel(QString::fromUtf8(texto)));
        l->addSpacing(12);
    }
    l->addStretch();
    return w;
}

QWidget* Tpista::CriaPaginaAbastecimentos()
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    gridAb_ = new platform::vcl::TStringGrid;
    gridAb_->setObjectName("GridAb");
    gridAb_->SetColCount(8);
    gridAb_->SetRowCount(kLinhasAbastecimento + 1);
    const char* titulos[] = {"Bico", "Totais", "Litragem", "Cód.Virg.", "Tempo", "Dia/Hora", "PPL", "Encerrante"};
    for (int c = 0; c < 8; ++c)
        gridAb_->SetCell(c, 0, QString::fromUtf8(titulos[c]));
    // Each column as wide as its title or its widest value, so that the eight
    // fit beside the live view.
    const auto ajusta = [](platform::vcl::TStringGrid* grade, std::initializer_list<const char*> exemplos) {
        int c = 0;
        for (const char* exemplo : exemplos) {
            const QFontMetrics medida = grade->fontMetrics();
            // Each width is the wider of the title and the sample value, plus 14 pixels.
            grade->setColumnWidth(c, std::max(medida.horizontalAdvance(grade->Cells(c, 0)),
                                              medida.horizontalAdvance(QString::fromUtf8(exemplo))) + 14);
            ++c;
        }
    };
    ajusta(gridAb_, {"00", "0000,00", "0000,000", "00", "0000", "00/00:00", "0,000", "00000000,00"});
    gridAb_->horizontalHeader()->setStretchLastSection(true);
    gridVs_ = new platform::vcl::TStringGrid;
    gridVs_->setObjectName("GridVs");
    gridVs_->SetColCount(2);
    gridVs_->SetRowCount(kLinhasVisualizacao + 1);
    gridVs_->SetCell(0, 0, QStringLiteral("Bico"));
    gridVs_->SetCell(1, 0, QStringLiteral("Litragem"));
    ajusta(gridVs_, {"00", "000000"});
    // The view's width is limited to its two columns, a vertical scroll bar and the frame on both
    // sides, so the fuelling grid takes the rest.
    gridVs_->setMaximumWidth(gridVs_->columnWidth(0) + gridVs_->columnWidth(1) +
                             gridVs_->verticalScrollBar()->sizeHint().width() + 2 * gridVs_->frameWidth());
    l->addWidget(gridAb_, 1);
    l->addWidget(gridVs_);
    return w;
}

QWidget* Tpista::CriaPaginaTerminal()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    memo1_ = new QPlainTextEdit;
    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    // Past 5000 lines the oldest lines are dropped, so a long session does not grow the trace
    // without bound.
    memo1_->setMaximumBlockCount(kMaxLinhasTerminal);
    l->addWidget(memo1_, 1);
    terminalOnLine_ = new QCheckBox(QStringLiteral("Terminal On-Line"));
    terminalOnLine_->setObjectName("TerminalOnLine");
    terminalOnLine_->setChecked(true);
    l->addWidget(terminalOnLine_);

    panel9_ = new QWidget;
    panel9_->setObjectName("Panel9");
    auto* p9 = new QHBoxLayout(panel9_);
    auto* escolhas = new QVBoxLayout;
    const char* nomes[] = {"Totais", "Modo", "Preset", "PPU", "Abastecimento", "Visualização",
                           "Status de bombas", "Relógio", "Incrementa", "Comando"};
    for (int i = 0; i < 10; ++i) {
        escolhasTerminal_[i] = new QRadioButton(QString::fromUtf8(nomes[i]));
        escolhasTerminal_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 3));
        escolhas->addWidget(escolhasTerminal_[i]);
        // Only the choice being switched on acts: Totais and Modo show the nozzle and letter
        // panel, Preset and PPU the nozzle and value panel, Comando the free command panel, and
        // the other choices show none.
        connect(escolhasTerminal_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            panelModo_->setVisible(i == 0 || i == 1);
            panelValor_->setVisible(i == 2 || i == 3);
            panelComando_->setVisible(i == 9);
        });
    }
    p9->addLayout(escolhas);
    auto* paineis = new QVBoxLayout;
    panelModo_ = new QWidget;
    auto* pm = new QFormLayout(panelModo_);
    edit13_ = new QLineEdit;
    edit13_->setObjectName("Edit13");
    comboBox11_ = new QComboBox;
    comboBox11_->setObjectName("ComboBox11");
    comboBox11_->setEditable(true);
    comboBox11_->addItems({"L", "$", "U", "B", "A", "S", "3", "4"});
    comboBox11_->setEditText({});
    pm->addRow(QStringLiteral("Bico"), edit13_);
    pm->addRow(QStringLiteral("Letra"), comboBox11_);
    panelValor_ = new QWidget;
    auto* pv = new QFormLayout(panelValor_);
    edit11_ = new QLineEdit;
    edit11_->setObjectName("Edit11");
    edit12_ = new QLineEdit;
    edit12_->setObjectName("Edit12");
    pv->addRow(QStringLiteral("Bico"), edit11_);
    pv->addRow(QStringLiteral("Valor"), edit12_);
    panelComando_ = new QWidget;
    auto* pc = new QFormLayout(panelComando_);
    edit15_ = new QLineEdit;
    edit15_->setObjectName("Edit15");
    incluirChecksum_ = new QCheckBox(QStringLiteral("Incluir Checksum"));
    incluirChecksum_->setObjectName("IncluirChecksum");
    pc->addRow(QStringLiteral("Comando"), edit15_);
    pc->addRow(incluirChecksum_);
    for (QWidget* p : {panelModo_, panelValor_, panelComando_}) {
        p->setVisible(false);
        paineis->addWidget(p);
    }
    paineis->addStretch();
    p9->addLayout(paineis, 1);
    button9_ = new QPushButton(QStringLiteral("Envia comando"));
    button9_->setObjectName("Button9");
    connect(button9_, &QPushButton::clicked, this, [this] { Button9Click(); });
    p9->addWidget(button9_, 0, Qt::AlignBottom);
    l->addWidget(panel9_);
    // The first choice is checked only once the panels exist, because its handler touches them.
    escolhasTerminal_[0]->setChecked(true);
    return w;
}

QWidget* Tpista::CriaPaginaStatus()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    for (int n = 1; n <= proto::kBicos; ++n) {
        auto* lamp = new Lampada(Lampada::Forma::Retangulo);
        lamp->setObjectName(QStringLiteral("Shape%1").arg(n));
        // Status-page lamps sit at index n; the channel lamps of the same nozzle sit at n + 32.
        lampadas_[n] = lamp;
        auto* caixa = new QVBoxLayout;
        caixa->addWidget(new QLabel(QStringLiteral("Bico %1").arg(n, 2, 10, QLatin1Char('0'))), 0, Qt::AlignHCenter);
        caixa->addWidget(lamp, 0, Qt::AlignHCenter);
        // Eight lamps to a row: nozzle 9 starts the second row.
        g->addLayout(caixa, (n - 1) / 8, (n - 1) % 8);
    }
    g->setRowStretch(4, 1);
    return w;
}

QWidget* Tpista::CriaPaginaLeituraStatus()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addWidget(new QLabel(QString::fromUtf8(
        " Para monitorar os status das bombas ligue a DIP-SWITCH nr. 1 e observe a tela abaixo")));
    memo2_ = new QPlainTextEdit;
    memo2_->setObjectName("Memo2");
    memo2_->setReadOnly(true);
    memo2_->setMaximumBlockCount(kMaxLinhasTerminal);
    l->addWidget(memo2_, 1);
    return w;
}

QWidget* Tpista::CriaGruposComando()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto grupo = [&](const char* titulo, std::initializer_list<std::pair<const char*, QWidget*>> campos,
                     QLineEdit* resultado, const char* nomeBotao, void (Tpista::*handler)()) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo));
        auto* gl = new QGridLayout(g);
        int col = 0;
        for (const auto& [rotulo, campo] : campos) {
            gl->addWidget(new QLabel(QString::fromUtf8(rotulo)), 0, col);
            gl->addWidget(campo, 1, col++);
        }
        auto* b = new QPushButton(QStringLiteral("Envia Comando"));
        b->setObjectName(nomeBotao);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        gl->addWidget(b, 1, col);
        gl->addWidget(resultado, 2, 0, 1, col + 1);
        l->addWidget(g);
    };
    auto nomeia = [](auto* widget, const char* nome) {
        widget->setObjectName(nome);
        return widget;
    };
    comboBox1_ = nomeia(ComboBicos(QStringLiteral("01")), "ComboBox1");
    comboBox2_ = nomeia(new QComboBox, "ComboBox2");
    comboBox2_->addItems({QStringLiteral("L - Encerrante Litros"), QStringLiteral("$ - Encerrante Dinheiro"),
                          QString::fromUtf8("U - Preço Unitário"), QStringLiteral("P - Ponteiro")});
    edit1_ = nomeia(Resultado(), "Edit1");
    grupo(" Leitura de Encerrantes ", {{"Bico", comboBox1_}, {"Tipo", comboBox2_}}, edit1_, "Button10",
          &Tpista::Button10Click);

    comboBox4_ = nomeia(ComboBicos(QStringLiteral("04")), "ComboBox4");
    edit4_ = nomeia(new QLineEdit, "Edit4");
    // Four characters, the width Button11Click pads the price to; edit6_ and edit8_ likewise match
    // the six and eight digits of their commands.
    edit4_->setMaxLength(4);
    edit3_ = nomeia(Resultado(), "Edit3");
    grupo(" Alteração de preço unitário", {{"Bico", comboBox4_}, {"Preço", edit4_}}, edit3_, "Button11",
          &Tpista::Button11Click);

    comboBox5_ = nomeia(ComboBicos(QStringLiteral("04")), "ComboBox5");
    edit6_ = nomeia(new QLineEdit, "Edit6");
    edit6_->setMaxLength(6);
    edit5_ = nomeia(Resultado(), "Edit5");
    grupo(" Comando PRESET ", {{"Bico", comboBox5_}, {"Valor", edit6_}}, edit5_, "LbButton9",
          &Tpista::LbButton9Click);

    comboBox6_ = nomeia(ComboBicos(QStringLiteral("04")), "ComboBox6");
    comboBox3_ = nomeia(new QComboBox, "ComboBox3");
    comboBox3_->addItems({QStringLiteral("Bloqueia"), QStringLiteral("Libera"), QStringLiteral("Abastece"),
                          QStringLiteral("Stop")});
    edit7_ = nomeia(Resultado(), "Edit7");
    grupo(" Modo de funcionamento ", {{"Bico", comboBox6_}, {"Modo", comboBox3_}}, edit7_, "SelButton7",
          &Tpista::SelButton7Click);

    comboBox7_ = nomeia(ComboBicos(QStringLiteral("04")), "ComboBox7");
    edit8_ = nomeia(new QLineEdit, "Edit8");
    edit8_->setMaxLength(8);
    edit2_ = nomeia(Resultado(), "Edit2");
    grupo(" Gravação de Encerrantes ", {{"Bico", comboBox7_}, {"Encerrante", edit8_}}, edit2_, "LbButton4",
          &Tpista::LbButton4Click);
    return w;
}

QWidget* Tpista::CriaCanais()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    for (int canal = 1; canal <= proto::kCanais; ++canal) {
        auto* box = new QGroupBox(QStringLiteral(" Canal %1 ").arg(canal));
        auto* bl = new QHBoxLayout(box);
        for (int e = 1; e <= proto::kBicosPorCanal; ++e) {
            // Example: channel 2, address 3 gives n = 7, stored as lamp 39.
            const int n = 4 * (canal - 1) + e;
            auto* lamp = new Lampada(Lampada::Forma::Circulo);
            lamp->setObjectName(QStringLiteral("Shape%1").arg(n + 32));
            lampadas_[n + 32] = lamp;
            bl->addWidget(lamp);
        }
        g->addWidget(box, (canal - 1) / 4, (canal - 1) % 4);
    }
    return w;
}

QWidget* Tpista::CriaPainelInferior()
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->addWidget(new QLabel(QStringLiteral("Intervalo Leituras")));
    trackBar1_ = new QSlider(Qt::Horizontal);
    trackBar1_->setObjectName("TrackBar1");
    // The slider gives tenths of a second: 1 to 30 means 100 to 3000 ms, and the default 10 means
    // one second.
    trackBar1_->setRange(1, 30);
    trackBar1_->setValue(10);
    trackBar1_->setToolTip(QStringLiteral("Velocidade da leitura"));
    trackBar1_->setMaximumWidth(160);
    connect(trackBar1_, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    l->addWidget(trackBar1_);
    checkBox2_ = new QCheckBox(QStringLiteral("Limpar abast."));
    checkBox2_->setObjectName("CheckBox2");
    checkBox10_ = new QCheckBox(QStringLiteral("Leitura Autom."));
    checkBox10_->setObjectName("CheckBox10");
    checkBox10_->setChecked(true);
    connect(checkBox10_, &QCheckBox::clicked, this, [this] { CheckBox10Click(); });
    l->addWidget(checkBox2_);
    l->addWidget(checkBox10_);
    button3_ = new QPushButton(QStringLiteral("Abre Serial"));
    button3_->setObjectName("Button3");
    connect(button3_, &QPushButton::clicked, this, [this] { SelButton9Click(); });
    button7_ = new QPushButton(QStringLiteral("Fecha Serial"));
    button7_->setObjectName("Button7");
    button7_->setEnabled(false);
    connect(button7_, &QPushButton::clicked, this, [this] { SelButton10Click(); });
    l->addWidget(button3_);
    l->addWidget(button7_);
    comboBox17_ = new QComboBox;
    comboBox17_->setObjectName("ComboBox17");
    // The chosen text is used as the port name when the port is opened.
    for (int i = 1; i <= 12; ++i)
        comboBox17_->addItem(QStringLiteral("COM%1").arg(i));
    l->addWidget(comboBox17_);
    l->addWidget(new QLabel(QStringLiteral("Rede")));
    hhALed1_ = new Lampada(Lampada::Forma::Circulo);
    hhALed1_->setObjectName("hhALed1");
    hhALed1_->SetCor(kCorPrata);
    l->addWidget(hhALed1_);
    l->addWidget(new QLabel(QStringLiteral("Porta")));
    ledPorta_ = new Lampada(Lampada::Forma::Circulo);
    ledPorta_->setObjectName("LedPorta");
    ledPorta_->SetCor(kCorPrata);
    l->addWidget(ledPorta_);
    auto display = [&](const char* nome, const char* rotulo) {
        l->addWidget(new QLabel(QString::fromUtf8(rotulo)));
        auto* d = new QLCDNumber(5);
        d->setObjectName(nome);
        d->setSegmentStyle(QLCDNumber::Flat);
        d->setMinimumHeight(28);
        d->display(0);
        l->addWidget(d);
        return d;
    };
    display1_ = display("Display1", "Bateria");
    displayMon_ = display("Display_mon", "Monitor");
    displayFirm_ = display("Display_firm", "Firmware");
    return w;
}

// --- the link ------------------------------------------------------------

void Tpista::Estado(int painel, const QString& texto) { statusBar1_[painel]->setText(texto); }

// Example: the slider at 10 gives 1000 ms between polls.
int Tpista::IntervaloLeitura() const { return trackBar1_->value() * 100; }

bool Tpista::LeituraAutomatica() const { return checkBox10_->isChecked(); }

void Tpista::Traca(const std::string& linha)
{
    // With "Terminal On-Line" off, commands and replies are not traced.
    if (terminalOnLine_->isChecked())
        memo1_->appendPlainText(Q(linha));
}

bool Tpista::esc_log(const std::string& linha, const std::string& arquivo)
{
    platform::text::Cp1252FileWriter f;
    // The file is opened, appended and closed for each line, so it is never held open between
    // lines. Any failing step beeps and returns false.
    if (!f.Open(arquivo, platform::text::Cp1252FileWriter::Mode::Append) || !f.WriteLine(linha) || !f.Close()) {
        QApplication::beep();
        return false;
    }
    return true;
}

void Tpista::EscreveSerial(const std::string& texto)
{
    // With the port closed, nothing is sent; a beep is the only sign.
    if (!comPort1_->Connected()) {
        QApplication::beep();
        return;
    }
    comPort1_->WriteStr(texto);
}

void Tpista::SelButton9Click()
{
    // The log file is asked for only while none is chosen: a cancelled dialog asks again at the
    // next opening, and a chosen file serves every later opening.
    if (arquivoLog_.empty()) {
        const std::string escolhido = ambiente_.escolheLog();
        if (!escolhido.empty()) {
            arquivoLog_ = escolhido;
            const auto agora = platform::text::LocalDateTime(ambiente_.clock.WallNow());
            esc_log(kNomePrograma, arquivoLog_);
            esc_log("Inicio em " + platform::text::FormatDateTime("hh:mm:ss dd/MM/yyyy", agora), arquivoLog_);
            // The header is the program name, the start time and a line of 59 dashes.
            esc_log(std::string(59, '-'), arquivoLog_);
        }
    }
    comPort1_->Port = S(comboBox17_->currentText());
    // On failure, the message shows the port's status text and nothing else changes.
    if (const platform::Status s = comPort1_->Open(); !s.ok()) {
        MessageDlg(QStringLiteral("Erro na abertura da porta!\n") + Q(platform::StatusText(s)), MsgDlgType::Error,
                   platform::vcl::mbOK, this);
        return;
    }
    comPort1_->ClearBuffer(true, true);
    montador_.Limpa();
    // A close requested while an earlier connection was open does not carry over to this one.
    pedidoFechar_ = false;
    if (LeituraAutomatica()) {
        // The clock command carries the day, hour and minute. timer1_ gets its interval but stays
        // off until the clock reply arrives in Roteia, or until the user agrees in Timer2Timer.
        pedido_ = kPedidoRelogio;
        const auto agora = platform::text::LocalDateTime(ambiente_.clock.WallNow());
        const std::string comando = proto::ComandoRelogio(agora.day, agora.hour, agora.minute).texto;
        EscreveSerial(comando);
        Traca("Comando  : " + comando);
        Estado(1, QString::fromUtf8("Ajustando Relógio... Aguarde"));
        timer2_.SetEnabled(true);
        timer1_.SetInterval(IntervaloLeitura());
    } else {
        timer1_.SetEnabled(false);
        timer2_.SetEnabled(false);
    }
    Estado(2, QStringLiteral("Porta ") + comboBox17_->currentText());
}

void Tpista::ComPort1AfterOpen()
{
    ledPorta_->SetCor(kLima);
    button3_->setEnabled(false);
    button7_->setEnabled(true);
}

// Both pages are asked before any message is shown, so each one stops whatever it was doing with
// the line.
void Tpista::ComPort1AfterClose()
{
    ledPorta_->SetCor(kCorPrata);
    button3_->setEnabled(true);
    button7_->setEnabled(false);
    Estado(2, QString::fromUtf8(kPortaFechada));
    // Work begun with the controller on the line ends with the line: the port
    // may be opened again on another controller, which must hear nothing of
    // it. What was not done is said once the close is over.
    for (const auto& aviso : {configurador_->LinhaFechada(), leitor_->LinhaFechada()})
        if (aviso && !fechando_)
            QMetaObject::invokeMethod(
                this, [this, texto = *aviso] { MessageDlg(texto, MsgDlgType::Error, platform::vcl::mbOK, this); },
                Qt::QueuedConnection);
}

// The device went away or the peer hung up under an open port: nothing more
// can be polled, so the timers stop with it.
void Tpista::LinhaFalhou(const platform::Status& status)
{
    timer1_.SetEnabled(false);
    timer2_.SetEnabled(false);
    // With the timers stopped, no tick is left to carry out a pending close, so the request is
    // dropped.
    pedidoFechar_ = false;
    Estado(1, QString::fromUtf8(kDesconhecida));
    Estado(2, QString::fromUtf8(kPortaFechada) + " - " + Q(platform::StatusText(status)));
}

void Tpista::SelButton10Click()
{
    timer2_.SetEnabled(false);
    Estado(1, QString::fromUtf8(kDesconhecida));
    // With no poll running, the port closes at once. Otherwise the close is left to the next
    // Timer1 tick, about 1 ms later, which closes instead of polling.
    if (!timer1_.Enabled()) {
        comPort1_->Close();
        return;
    }
    pedidoFechar_ = true;
    timer1_.SetInterval(1);
}

void Tpista::Timer2Timer()
{
    timer2_.SetEnabled(false);
    // The clock reply has not arrived within five seconds. "No" closes the port and quits; "Yes"
    // goes on without a set clock.
    const int r = MessageDlg(
        QString::fromUtf8("O relógio da placa não foi ajustado. Deseja continuar utilizando o programa?"),
        MsgDlgType::Confirmation, platform::vcl::mbYes | platform::vcl::mbNo, this);
    if (r != platform::vcl::mrYes) {
        timer1_.SetEnabled(false);
        comPort1_->Close();
        ambiente_.encerra();
        return;
    }
    Estado(1, QString::fromUtf8("Relógio não ajustado"));
    if (LeituraAutomatica())
        timer1_.SetEnabled(true);
}

void Tpista::Timer1Timer()
{
    // Each tick restores the 500 ms interval; the shorter settings from SelButton10Click and
    // ComPort1RxChar last for one tick only.
    timer1_.SetInterval(500);
    if (pedidoFechar_) {
        comPort1_->Close();
        timer1_.SetEnabled(false);
        pedidoFechar_ = false;
        return;
    }
    // On the "Leitura status DVQ" page nothing is sent, but the step still advances.
    if (pageControl1_->currentIndex() != kPaginaLeituraStatus) {
        std::string comando;
        // The steps cycle through fuelling, status and visualization. For example, steps 0, 1, 2,
        // 0 send fuelling, status, visualization, fuelling.
        switch (passoLeitura_) {
        case 0:
            comando = proto::ComandoAbastecimento({}, proto::Gerente::Antigo);
            pedido_ = kPedidoAbastecimento;
            break;
        case 1:
            comando = proto::ComandoStatus();
            pedido_ = kPedidoStatus;
            // FormatSt sets statusVisto_. If no status was seen since the last status step, the
            // controller is reported as absent.
            if (statusVisto_)
                statusVisto_ = false;
            else
                Estado(1, QString::fromUtf8("Automação: Não presente"));
            break;
        default:
            comando = proto::ComandoVisualizacao({}, proto::Gerente::Antigo);
            pedido_ = kPedidoVisualizacao;
            break;
        }
        EscreveSerial(comando);
        Traca("Comando  : " + comando);
    }
    passoLeitura_ = (passoLeitura_ + 1) % 3;
}

void Tpista::ComPort1RxChar(int count)
{
    const std::string recebido = comPort1_->ReadStr(count);
    timer1_.SetInterval(100);
    for (std::size_t i = 0; i < recebido.size(); ++i) {
        // The assembler gathers bytes across calls; it gives a reply only when a frame is
        // complete.
        const auto resposta = montador_.Recebe(recebido[i]);
        if (!resposta)
            continue;
        Traca("Resposta : " + *resposta);
        // The erase's answer is not read, and what follows it stays in the
        // port for the next event. The erase is a one-off: the configurator's
        // replies are read again after it.
        if (pedido_ == kPedidoApagaMemoria) {
            pedido_ = kPedidoConfigurador;
            // Example: in ten bytes whose frame ends at byte 4, bytes 5 to 9 go back into the port
            // and the loop stops.
            comPort1_->Unread(std::string_view(recebido).substr(i + 1));
            break;
        }
        Roteia(*resposta);
        // When a routed reply led to the port closing, the rest of the bytes are dropped and the
        // interval is left as it is.
        if (!comPort1_->Connected())
            return;
    }
    // After the bytes are handled, the poll goes back to the slider's interval.
    timer1_.SetInterval(IntervaloLeitura());
}

void Tpista::Roteia(const std::string& resposta)
{
    // RotaResposta picks the destination from the last request's kind, the visible page and the
    // reply itself.
    switch (RotaResposta(pedido_, pageControl1_->currentIndex(), resposta)) {
    case Destino::FormatAb: FormatAb(resposta); break;
    case Destino::FormatVs: FormatVs(resposta); break;
    case Destino::FormatSt: FormatSt(resposta); break;
    case Destino::FormatCM: FormatCM(resposta); break;
    case Destino::RelogioAjustado:
        Estado(1, QString::fromUtf8("Automação encontrada - Relógio ajustado"));
        // The clock is set, so the five-second deadline stops and the poll starts.
        timer2_.SetEnabled(false);
        if (LeituraAutomatica())
            timer1_.SetEnabled(true);
        break;
    case Destino::NumeroSerie: configurador_->NumeroSerie(resposta); break;
    case Destino::FormatLeConfig: configurador_->FormatLeConfig(resposta); break;
    case Destino::FormatLR: leitor_->FormatLR(resposta); break;
    case Destino::FormatLEOn:
    case Destino::FormatLEOff:
    case Destino::FormatLEWDT:
    // All four event kinds go to FormatLE, which takes the block from its own counter.
    case Destino::FormatLEMem: leitor_->FormatLE(resposta); break;
    case Destino::FormatCnf: leitor_->FormatCnf(resposta); break;
    // The reply is dropped, and later replies are routed as the configuration-log request.
    case Destino::Descarta: pedido_ = kPedidoConfiguracaoLog; break;
    default: break;
    }
}

void Tpista::TrackBar1Change() { timer1_.SetInterval(IntervaloLeitura()); }

void Tpista::CheckBox10Click()
{
    const bool automatica = LeituraAutomatica();
    // The poll runs only when automatic reading is on and the port is open.
    timer1_.SetEnabled(automatica && comPort1_->Connected());
    AplicaLeituraAutomatica();
    // "Limpar abast." follows the checkbox: it is checked when automatic reading is turned on and
    // cleared when it is turned off.
    checkBox2_->setChecked(automatica);
}

void Tpista::AplicaLeituraAutomatica()
{
    // While the poll runs its replies own the line: the terminal waits.
    const bool automatica = LeituraAutomatica();
    panel9_->setEnabled(!automatica);
    button9_->setEnabled(!automatica);
    // The increment in FormatAb is sent only during automatic reading, so its checkbox is usable
    // only then.
    checkBox2_->setEnabled(automatica);
}

void Tpista::PageControl1Change()
{
    if (!comPort1_->Connected())
        return;
    // Entering the configurator stops the poll and the clock deadline, empties the forms and asks
    // for the controller's configuration; leaving it restarts only the poll, and only when reading
    // is automatic.
    if (pageControl1_->currentIndex() == kPaginaConfiguradorDvq) {
        timer1_.SetEnabled(false);
        timer2_.SetEnabled(false);
        pedido_ = kPedidoConfigurador;
        configurador_->NovaLeitura();
        EscreveSerial(proto::ComandoLeConfiguracao());
    } else if (LeituraAutomatica()) {
        timer1_.SetEnabled(true);
    }
}

void Tpista::Timer3Timer()
{
    const auto agora = platform::text::LocalDateTime(ambiente_.clock.WallNow());
    // The "Relógio" choice shows the current time, refreshed every second.
    escolhasTerminal_[7]->setText(Q("Relógio " + platform::text::TimeToStr(agora)));
}

void Tpista::closeEvent(QCloseEvent* event)
{
    // Set before the close, so ComPort1AfterClose queues no message for a window that is going
    // away.
    fechando_ = true;
    timer1_.SetEnabled(false);
    comPort1_->Close();
    event->accept();
}

// --- the displays ----------------------------------------------------------

void Tpista::FormatAb(const std::string& resposta)
{
    const auto linha = legacy::FormatAb(resposta);
    if (!linha)
        return;
    // A reply equal to the previous one is neither added nor logged again; the increment below is
    // still sent.
    if (resposta != ultimoAbastecimento_) {
        ultimoAbastecimento_ = resposta;
        ++linhaAbastecimento_;
        if (!arquivoLog_.empty())
            esc_log(resposta, arquivoLog_);
        // The grid grows rather than losing a fuelling past its last row.
        if (linhaAbastecimento_ >= gridAb_->RowCount())
            gridAb_->SetRowCount(gridAb_->RowCount() * 2);
        for (int c = 0; c < 8; ++c)
            gridAb_->SetCell(c, linhaAbastecimento_, Q((*linha)[c]));
    }
    // With "Limpar abast." and automatic reading both on, every fuelling reply is answered with an
    // increment.
    if (checkBox2_->isChecked() && LeituraAutomatica()) {
        const std::string incrementa = proto::ComandoIncrementa();
        EscreveSerial(incrementa);
        Traca("Comando  : " + incrementa);
        ++incrementosEnviados_;
    }
}

void Tpista::FormatVs(const std::string& resposta)
{
    const auto v = legacy::FormatVs(resposta);
    // A reply that is not a visualization is tried as a status reply.
    if (!v) {
        FormatSt(resposta);
        return;
    }
    const int n = static_cast<int>(v->entradas.size());
    if (n >= gridVs_->RowCount())
        gridVs_->SetRowCount(n + 1);
    for (int k = 0; k < n; ++k) {
        gridVs_->SetCell(0, k + 1, Q(v->entradas[k].first));
        gridVs_->SetCell(1, k + 1, Q(v->entradas[k].second));
    }
    // Rows after the new entries, up to limpaAte, are blanked within the grid. Example: with 3
    // entries and limpaAte 5, rows 4 and 5 are emptied.
    for (int row = n + 1; row <= v->limpaAte && row < gridVs_->RowCount(); ++row) {
        gridVs_->SetCell(0, row, {});
        gridVs_->SetCell(1, row, {});
    }
}

void Tpista::FormatSt(const std::string& resposta)
{
    const auto s = legacy::FormatSt(resposta);
    if (!s)
        return;
    // The network lamp is lime when the network is up; when it is down, the status chooses silver
    // or red.
    hhALed1_->SetCor(s->rede ? kLima : (s->redeDesligadaPrata ? kCorPrata : kVermelho));
    // The comma becomes a dot so the LCD shows the decimal part of the battery value.
    display1_->display(Q(s->bateria).replace(',', '.'));
    statusVisto_ = true;
    if (s->firmware)
        displayFirm_->display(Q(*s->firmware));
    if (s->monitor)
        displayMon_->display(Q(*s->monitor));
    Estado(1, Q(s->automacao));
    // The reply can show or hide the channel lamps of nozzles 16 and above.
    if (s->lampadasAltas)
        for (int n = 16; n <= proto::kBicos; ++n)
            lampadas_[n + 32]->setVisible(*s->lampadasAltas);
    for (int n = 1; n <= kBicosStatus; ++n) {
        const auto cor = CorDoStatus(s->letras[n - 1]);
        // An unknown letter leaves that nozzle's lamps as they were; a known one colours both its
        // status lamp and its channel lamp and sets their tip.
        if (!cor)
            continue;
        for (Lampada* lamp : {lampadas_[n], lampadas_[n + 32]}) {
            lamp->SetCor(cor->cor);
            lamp->setToolTip(QString::fromUtf8(cor->dica.data(), qsizetype(cor->dica.size())));
        }
    }
}

void Tpista::FormatCM(const std::string& resposta)
{
    // A reply to a command sent before any result field was chosen has
    // nowhere to go.
    if (!campoResultado_)
        return;
    if (const auto texto = legacy::FormatCM(resposta))
        campoResultado_->setText(Q(*texto));
}

// --- the command groups and the terminal -----------------------------------

void Tpista::EnviaGrupo(QLineEdit* resultado, const std::function<std::string()>& monta)
{
    // Without an open port, only the message is shown: nothing is built and the poll is left
    // alone.
    if (!comPort1_->Connected()) {
        MessageDlg(QString::fromUtf8(kAbraPorta), MsgDlgType::Error, platform::vcl::mbOK, this);
        return;
    }
    timer1_.SetEnabled(false);
    resultado->clear();
    const std::string comando = monta();
    // When the command cannot be built, the parameter error goes into this group's field, nothing
    // is sent and the earlier result field is kept.
    if (comando.empty()) {
        resultado->setText(Q(std::string(proto::kErroParametros)));
    } else {
        // Buffers and the assembler are emptied before the send, so the reply is not mixed with
        // bytes left over from the poll.
        comPort1_->ClearBuffer(true, true);
        montador_.Limpa();
        EscreveSerial(comando);
        Traca("Comando  : " + comando);
        pedido_ = kPedidoComando;
        // The reply, routed as a command, lands in this group's field through FormatCM.
        campoResultado_ = resultado;
    }
    if (LeituraAutomatica())
        timer1_.SetEnabled(true);
}

void Tpista::Button10Click()
{
    EnviaGrupo(edit1_, [this] {
        return proto::ComandoTotais(proto::BicoDigitado(S(comboBox1_->currentText())),
                                    Primeira(comboBox2_->currentText()));
    });
}

void Tpista::Button11Click()
{
    EnviaGrupo(edit3_, [this] {
        // Example: a price of "350" is sent as "0350" and shown that way in the box.
        const std::string preco = Preenche(edit4_, 4);
        return proto::ComandoPrecoUnitario(proto::BicoDigitado(S(comboBox4_->currentText())), preco,
                                           proto::Gerente::Antigo);
    });
}

void Tpista::LbButton9Click()
{
    EnviaGrupo(edit5_, [this] {
        const std::string valor = Preenche(edit6_, 6);
        return proto::ComandoPreset(S(comboBox5_->currentText()), valor);
    });
}

void Tpista::SelButton7Click()
{
    EnviaGrupo(edit7_, [this] {
        return proto::ComandoModo(S(comboBox6_->currentText()), Primeira(comboBox3_->currentText()));
    });
}

void Tpista::LbButton4Click()
{
    EnviaGrupo(edit2_, [this] {
        const std::string valor = Preenche(edit8_, 8);
        // Sent without a checksum, so a nozzle or value that is not digits
        // could end or change the frame: such a command is refused.
        return proto::ComandoGravaEncerrante(S(comboBox7_->currentText()), valor).texto;
    });
}

void Tpista::Button9Click()
{
    int escolha = 0;
    // escolha is the checked choice; it is 10 when none is checked, which sends nothing.
    while (escolha < 10 && !escolhasTerminal_[escolha]->isChecked())
        ++escolha;
    std::string comando;
    std::optional<std::uint8_t> pedido = kPedidoComando;
    const auto agora = platform::text::LocalDateTime(ambiente_.clock.WallNow());
    switch (escolha) {
    case 0:  // MontaStTotais
        comando = proto::ComandoTotais(proto::BicoDigitado(S(edit13_->text())), S(comboBox11_->currentText()));
        break;
    case 1:  // MontaStModo
        comando = proto::ComandoModo(S(edit13_->text()), S(comboBox11_->currentText()));
        break;
    case 2:  // MontaStPreset
        comando = proto::ComandoPreset(proto::BicoDigitado(S(edit11_->text())), S(edit12_->text()));
        break;
    case 3:  // MontaStPPU
        comando = proto::ComandoPrecoUnitario(proto::BicoDigitado(S(edit11_->text())), S(edit12_->text()),
                                              proto::Gerente::Antigo);
        break;
    case 4:  // MontaStAB
        comando = proto::ComandoAbastecimento({}, proto::Gerente::Antigo);
        pedido = kPedidoAbastecimento;
        break;
    case 5:  // MontaStVS
        comando = proto::ComandoVisualizacao({}, proto::Gerente::Antigo);
        pedido = kPedidoVisualizacao;
        break;
    case 6:  // MontaStST
        comando = proto::ComandoStatus();
        pedido = kPedidoVisualizacao;
        break;
    case 7:  // MontaStClock
        comando = proto::ComandoRelogio(agora.day, agora.hour, agora.minute).texto;
        pedido = kPedidoRelogioTerminal;
        break;
    case 8:  // MontaSTIN
        comando = proto::ComandoIncrementa();
        // The increment leaves pedido_ as it was, so a reply is routed under the last request.
        pedido.reset();
        break;
    case 9:  // MontaStComando
        comando = proto::ComandoManual(S(edit15_->text()), incluirChecksum_->isChecked());
        break;
    default: return;
    }
    EscreveSerial(comando);
    Traca("Comando  : " + comando);
    // A terminal reply is the terminal's: it goes to no command group's field.
    campoResultado_ = nullptr;
    if (pedido)
        pedido_ = *pedido;
    // After the send, the fields of the typed modes are emptied for the next command.
    switch (escolha) {
    case 0:
    case 1:
        edit13_->clear();
        comboBox11_->setEditText({});
        break;
    case 2:
    case 3:
        edit11_->clear();
        edit12_->clear();
        break;
    case 9: edit15_->clear(); break;
    default: break;
    }
}

}  // namespace dvq::legacy
