/*
 * Runs the log reading as a small state machine. "Iniciar" moves from idle to the blocks state and
 * asks blocks 1 to 15 one at a time; the records state then asks records 0 to 999, and the end
 * asks for the configuration. Each request arms espera_. The window routes each reply to FormatLE
 * or FormatLR, where Respondido stops the wait and, when the item was sent more than once, drops
 * the late duplicate answers before PedeProximo asks for the next item. TempoEsgotado sends the
 * item again, or interrupts the reading after kMaxEnvios sends; "Parar" and a closed port end the
 * reading through Termina.
 */
#include "pagina_leitor_log.h"

#include "pedido.h"

#include "dvq/protocol/commands.h"

#include "platform/text/cp1252_file.h"
#include "platform/vcl/string_grid.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace dvq::legacy {

namespace {

namespace proto = dvq::protocol;

constexpr const char* kPortaNaoConectada = "Porta serial não conectada!";
constexpr const char* kSemResposta = "Automação não responde.";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Builds a read-only list without line wrapping; its object name lets it be found by name.
QPlainTextEdit* Lista(const char* nome)
{
    auto* l = new QPlainTextEdit;
    l->setObjectName(nome);
    l->setReadOnly(true);
    l->setLineWrapMode(QPlainTextEdit::NoWrap);
    return l;
}

}  // namespace

// ligacao_ is declared before analisador_, so it has already been moved in when its ano() gives
// the analyser its year.
PaginaLeitorLog::PaginaLeitorLog(LigacaoLeitor ligacao, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent),
      ligacao_(std::move(ligacao)),
      analisador_(ligacao_.ano()),
      espera_(this, &clock),
      silencio_(this, &clock)
{
    setObjectName("LeitorLog");
    // Both timers start disabled. Only a request arms espera_, and only a first answer to a
    // repeated item arms silencio_.
    espera_.SetEnabled(false);
    espera_.OnTimer = [this] { TempoEsgotado(); };
    silencio_.SetEnabled(false);
    silencio_.OnTimer = [this] { SilencioDepoisDaResposta(); };

    auto* l = new QGridLayout(this);
    auto* paginas = new QTabWidget;
    grid_ = new platform::vcl::TStringGrid;
    grid_->setObjectName("StringGrid1");
    // InitGrid.
    grid_->SetColCount(kColunasLog);
    // Row 0 holds the titles, and rows 1 to 1000 hold records 0 to 999.
    grid_->SetRowCount(kRegistros + 1);
    const char* titulos[] = {"Reg.", "Bico", "Total", "Litros", "P.Unit", "Data", "Hora", "Tempo",
                             "Enc. Ant.", "Enc. Atual", "Enc. Calc.", "Dif.", "Erro"};
    for (int c = 0; c < kColunasLog; ++c)
        grid_->SetCell(c, 0, QString::fromUtf8(titulos[c]));
    paginas->addTab(grid_, QStringLiteral("Abastecimentos"));
    power_ = Lista("PowerOnOff");
    wdt_ = Lista("WDT");
    mem_ = Lista("MEM");
    all_ = Lista("ALL");
    paginas->addTab(power_, QStringLiteral("Power On/Off"));
    paginas->addTab(wdt_, QStringLiteral("WDT"));
    paginas->addTab(mem_, QStringLiteral("MEM"));
    paginas->addTab(all_, QStringLiteral("ALL"));
    l->addWidget(paginas, 0, 0, 1, 2);

    auto* leitor = new QGroupBox(QStringLiteral(" Leitor de Registros DVQ"));
    auto* ll = new QVBoxLayout(leitor);
    gauge1_ = new QProgressBar;
    gauge1_->setObjectName("Gauge1");
    // The bar counts records: MostraRegistro sets it to the record number, clamped to 999.
    gauge1_->setRange(0, kRegistros - 1);
    gauge1_->setValue(0);
    ll->addWidget(gauge1_);
    // Each button calls its handler through a member pointer, so one lambda builds all four.
    auto botao = [&](const char* texto, const char* nome, void (PaginaLeitorLog::*h)()) {
        auto* b = new QPushButton(QString::fromUtf8(texto));
        b->setObjectName(nome);
        connect(b, &QPushButton::clicked, this, [this, h] { (this->*h)(); });
        ll->addWidget(b);
        return b;
    };
    iniciar_ = botao("Iniciar", "Button4", &PaginaLeitorLog::Button4Click);
    botao("Parar", "Button5", &PaginaLeitorLog::Button5Click);
    salvar_ = botao("Salvar Log", "Button6", &PaginaLeitorLog::Button6Click);
    botao("Abrir Log", "Button18", &PaginaLeitorLog::Button18Click);
    ll->addStretch();
    l->addWidget(leitor, 1, 0);

    auto* erros = new QGroupBox(QStringLiteral(" Lista de Erros"));
    auto* el = new QVBoxLayout(erros);
    listBox2_ = new QListWidget;
    listBox2_->setObjectName("ListBox2");
    connect(listBox2_, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
    el->addWidget(listBox2_);
    l->addWidget(erros, 1, 1);
    l->setRowStretch(0, 1);
}

void PaginaLeitorLog::All(const std::string& linha) { all_->appendPlainText(Q(linha)); }

// Empties the four event lists and the error list; the grid is reset separately in Button4Click.
void PaginaLeitorLog::LimpaListas()
{
    for (QPlainTextEdit* lista : {power_, wdt_, mem_, all_})
        lista->clear();
    listBox2_->clear();
}

// While a reading runs, "Iniciar" and "Salvar Log" are off so no second reading starts and no
// half-read list is saved; "Fecha Serial" follows through the window's link.
void PaginaLeitorLog::Habilita(bool ocioso)
{
    iniciar_->setEnabled(ocioso);
    salvar_->setEnabled(ocioso);
    ligacao_.habilitaFechaSerial(ocioso);
}

void PaginaLeitorLog::Button4Click()
{
    // atual_ and the lists are reset before the port check, so a start on a closed port still
    // clears the earlier results.
    atual_ = 0;
    LimpaListas();
    // The grid is cut to its title row and grown back to 1001 rows, which also undoes any growth
    // MostraRegistro made in an earlier reading.
    grid_->SetRowCount(1);
    grid_->SetRowCount(kRegistros + 1);
    if (!ligacao_.portaAberta()) {
        ligacao_.erro(QString::fromUtf8(kPortaNaoConectada));
        return;
    }
    // The analysis starts from an empty table, as Button18Click does for a file.
    analisador_.Tabela().Limpa();
    parar_ = false;
    Habilita(false);
    ligacao_.tomaLinha();
    ligacao_.limpaBuffers();
    for (const auto& linha : AnalisadorLog::CabecalhoEnderecos())
        All(linha);
    // Blocks are numbered from 1; records, later, from 0.
    estado_ = Estado::Blocos;
    atual_ = 1;
    envios_ = 0;
    atrasadas_ = 0;
    silencio_.SetEnabled(false);
    PedeBloco();
}

void PaginaLeitorLog::Button5Click()
{
    parar_ = true;
    Habilita(true);
}

void PaginaLeitorLog::PedeBloco()
{
    // estado_ is not idle here, so LinhaFechada always gives a message and the dereference holds.
    if (!ligacao_.portaAberta()) {
        ligacao_.erro(*LinhaFechada());
        return;
    }
    // With "Parar" pressed, the blocks part ends here. The first PedeRegistro then sees parar_ and
    // calls Termina(false), so the configuration is still asked for.
    if (parar_) {
        IniciaRegistros();
        return;
    }
    const std::uint8_t pedidos[] = {kPedidoEventosOn, kPedidoEventosOff, kPedidoEventosWdt, kPedidoEventosMemoria};
    // The request kind follows the kind of block atual_ is, in the order On, Off, WDT, memory that
    // MostraEvento's lists also use.
    ligacao_.pedido(pedidos[int(AnalisadorLog::TipoDoBloco(atual_))]);
    // The port buffers and the frame assembler are emptied before the send, so no earlier byte is
    // taken as this block's answer.
    ligacao_.limpaBuffers();
    ligacao_.envia(proto::ComandoLeEnderecos(unsigned(atual_)));
    // envios_ counts the sends of this one item; Respondido and TempoEsgotado read it.
    ++envios_;
    espera_.SetInterval(kEsperaBlocoMs);
    espera_.SetEnabled(true);
}

void PaginaLeitorLog::IniciaRegistros()
{
    for (const auto& linha : AnalisadorLog::CabecalhoRegistros())
        All(linha);
    estado_ = Estado::Registros;
    atual_ = 0;
    envios_ = 0;
    PedeRegistro();
}

void PaginaLeitorLog::PedeRegistro()
{
    if (!ligacao_.portaAberta()) {
        ligacao_.erro(*LinhaFechada());
        return;
    }
    if (parar_) {
        Termina(false);
        return;
    }
    const std::string frame = proto::ComandoLeRegistro(unsigned(atual_));
    ligacao_.envia(frame);
    ligacao_.pedido(kPedidoRegistro);
    ligacao_.traca(frame);
    ++envios_;
    espera_.SetInterval(kEsperaRegistroMs);
    espera_.SetEnabled(true);
}

std::string PaginaLeitorLog::NaoLido(bool configuracao) const
{
    char texto[128];
    // Example: a stop at block 3 without the configuration gives "blocos 03 a 15 e registros 0000
    // a 0999 não lidos."; with it, "blocos 03 a 15, registros 0000 a 0999 e configuração não
    // lidos."
    if (estado_ == Estado::Blocos)
        std::snprintf(texto, sizeof texto, "Leitura interrompida: blocos %02d a %02d%sregistros 0000 a %04d%s não lidos.",
                      atual_, kBlocos, configuracao ? ", " : " e ", kRegistros - 1,
                      configuracao ? " e configuração" : "");
    else
        std::snprintf(texto, sizeof texto, "Leitura interrompida: registros %04d a %04d%s não lidos.", atual_,
                      kRegistros - 1, configuracao ? " e configuração" : "");
    return texto;
}

// The reading ends before its last item: the ALL list and the message say
// what was not read. The configuration is still asked unless the port closed.
QString PaginaLeitorLog::Interrompe(const char* motivo, bool portaFechada)
{
    // NaoLido reads estado_, which Termina sets to idle, so it is built first; the line reaches
    // ALL after Termina's headers.
    const std::string naoLido = NaoLido(portaFechada);
    Termina(portaFechada);
    All(naoLido);
    return QString::fromUtf8(motivo) + "\n" + QString::fromUtf8(naoLido);
}

std::optional<QString> PaginaLeitorLog::LinhaFechada()
{
    if (estado_ == Estado::Ocioso)
        return std::nullopt;
    return Interrompe(kPortaNaoConectada, true);
}

// The end of the reading: the configuration header, the buttons back, and
// the configuration read unless the port has gone.
void PaginaLeitorLog::Termina(bool portaFechada)
{
    // Both waits stop and the count of late answers is cleared, so no timer or late reply carries
    // on with a reading that has ended.
    espera_.SetEnabled(false);
    silencio_.SetEnabled(false);
    atrasadas_ = 0;
    const Estado era = estado_;
    estado_ = Estado::Ocioso;
    // A reading stopped among the blocks still writes the records header, so ALL keeps its
    // sections in order.
    if (era == Estado::Blocos && !portaFechada)
        for (const auto& linha : AnalisadorLog::CabecalhoRegistros())
            All(linha);
    for (const auto& linha : AnalisadorLog::CabecalhoConfiguracoes())
        All(linha);
    Habilita(true);
    if (!portaFechada)
        LeConfigLog();
}

void PaginaLeitorLog::LeConfigLog()
{
    // The request kind is set before the send, as with every request here, so the window routes
    // the reply by it.
    ligacao_.pedido(kPedidoConfiguracaoLog);
    ligacao_.envia(proto::ComandoLeConfiguracao());
}

void PaginaLeitorLog::TempoEsgotado()
{
    espera_.SetEnabled(false);
    // A wait that runs out after the reading has ended does nothing.
    if (estado_ == Estado::Ocioso)
        return;
    // Example: an item sent five times has envios_ equal to 5, so the fifth unanswered wait ends
    // the reading. After "Parar", or with the port closed, the resend path below ends it instead.
    if (envios_ >= kMaxEnvios && !parar_ && ligacao_.portaAberta()) {
        // A controller that stays silent ends the reading rather than holding
        // the line for ever.
        ligacao_.erro(Interrompe(kSemResposta, false));
        return;
    }
    if (estado_ == Estado::Blocos)
        PedeBloco();
    else
        PedeRegistro();
}

void PaginaLeitorLog::MostraEvento(const EventoAnalisado& e)
{
    // On and Off events share the "Power On/Off" list.
    QPlainTextEdit* listas[] = {power_, power_, wdt_, mem_};
    listas[int(e.tipo)]->appendPlainText(Q(e.lista));
}

void PaginaLeitorLog::MostraRegistro(const RegistroAnalisado& r)
{
    // A record goes in row number + 1; record 1000, for instance, grows the grid to 1002 rows.
    if (r.numero + 1 >= grid_->RowCount())
        grid_->SetRowCount(r.numero + 2);
    for (int c = 0; c < kColunasLog; ++c)
        grid_->SetCell(c, r.numero + 1, Q(r.linha[c]));
    for (const std::string& erro : r.erros)
        listBox2_->addItem(Q(erro));
    gauge1_->setValue(std::min(r.numero, kRegistros - 1));
}

void PaginaLeitorLog::FormatLE(const std::string& resposta)
{
    // An answer from the wrong part, or a late duplicate, is dropped without advancing.
    if (estado_ != Estado::Blocos || !Respondido())
        return;
    const EventoAnalisado e = analisador_.FormatLE(atual_, resposta);
    All(e.all);
    MostraEvento(e);
    ++atual_;
    // While late answers are still due, the next item is asked for by Respondido or
    // SilencioDepoisDaResposta instead.
    if (atrasadas_ == 0)
        PedeProximo();
}

void PaginaLeitorLog::FormatLR(const std::string& resposta)
{
    if (estado_ != Estado::Registros || !Respondido())
        return;
    const RegistroAnalisado r = analisador_.FormatLR(atual_, resposta);
    All(r.all);
    MostraRegistro(r);
    ++atual_;
    if (atrasadas_ == 0)
        PedeProximo();
}

// An answer came: false when it is a late one to the item already answered.
bool PaginaLeitorLog::Respondido()
{
    if (atrasadas_ > 0) {
        if (--atrasadas_ == 0) {
            silencio_.SetEnabled(false);
            PedeProximo();
        } else {
            // Disabling and enabling the timer again counts the quiet period from this answer.
            silencio_.SetEnabled(false);
            silencio_.SetEnabled(true);
        }
        return false;
    }
    espera_.SetEnabled(false);
    // Example: an item sent three times is answered: atrasadas_ becomes 2 and envios_ 0, and for a
    // block the quiet wait is 300 ms. Each of the two late answers is then dropped.
    atrasadas_ = std::max(envios_ - 1, 0);
    envios_ = 0;
    if (atrasadas_ > 0) {
        // The answers to the later sendings come about one wait apart, each
        // as late as the first: twice the wait leaves room for that lateness
        // to vary.
        silencio_.SetInterval(2 * (estado_ == Estado::Blocos ? kEsperaBlocoMs : kEsperaRegistroMs));
        silencio_.SetEnabled(true);
    }
    return true;
}

// The item after the one answered; the end of a part after its last.
void PaginaLeitorLog::PedeProximo()
{
    if (estado_ == Estado::Blocos) {
        // After block 15, atual_ is 16 and the records part begins; after record 999, atual_ is
        // 1000 and the reading ends.
        if (atual_ > kBlocos)
            IniciaRegistros();
        else
            PedeBloco();
    } else if (atual_ >= kRegistros) {
        Termina(false);
    } else {
        PedeRegistro();
    }
}

void PaginaLeitorLog::SilencioDepoisDaResposta()
{
    silencio_.SetEnabled(false);
    if (estado_ == Estado::Ocioso || atrasadas_ == 0)
        return;
    // The late answers not yet arrived are given up on, and the next item is asked for.
    atrasadas_ = 0;
    PedeProximo();
}

void PaginaLeitorLog::FormatCnf(const std::string& resposta)
{
    std::vector<std::string> codigos;
    // Each space ends a code made of up to six characters before it. For example, "AAAAAA BBBBBB "
    // gives "AAAAAA" and "BBBBBB"; text after the last space is not taken.
    for (std::size_t i = 0; i < resposta.size(); ++i)
        if (resposta[i] == ' ')
            codigos.push_back(resposta.substr(i >= 6 ? i - 6 : 0, std::min<std::size_t>(6, i)));
    ligacao_.codigosConfiguracao(codigos);
    ligacao_.memo2("Config         : " + resposta);
    if (ligacao_.visivel())
        All("[CONF]   " + resposta);
}

void PaginaLeitorLog::ListBox2Click()
{
    const auto* item = listBox2_->currentItem();
    if (!item)
        return;
    bool ok = false;
    // Error lines begin with the four-digit record number: "0042" selects grid row 43, and a line
    // without a number selects nothing.
    const int n = item->text().left(4).toInt(&ok);
    if (ok && n + 1 < grid_->RowCount())
        grid_->setCurrentCell(n + 1, 0);
}

void PaginaLeitorLog::Button6Click()
{
    const std::string arquivo = ligacao_.escolheArquivo(true);
    if (arquivo.empty())
        return;
    platform::text::Cp1252FileWriter f;
    // ok turns false at the first failure and no later line is written; Close still runs, and any
    // failure shows the writer's error text.
    bool ok = f.Open(arquivo, platform::text::Cp1252FileWriter::Mode::Replace);
    const QStringList linhas = all_->toPlainText().split('\n');
    for (const QString& linha : linhas)
        ok = ok && f.WriteLine(linha.toStdString());
    if (!f.Close() || !ok)
        ligacao_.erro(Q(f.errorText()));
}

void PaginaLeitorLog::Button18Click()
{
    const std::string arquivo = ligacao_.escolheArquivo(false);
    if (arquivo.empty())
        return;
    platform::text::Cp1252FileReader f;
    if (!f.Open(arquivo)) {
        ligacao_.erro(Q(f.errorText()));
        return;
    }
    std::vector<std::string> linhas;
    while (auto linha = f.ReadLine())
        linhas.push_back(*linha);
    // The file is judged on its own: totalisers and dates left by an earlier
    // read or file would give false differences and "Data Ant." entries.
    analisador_.Tabela().Limpa();
    LimpaListas();
    const Analise an = analisador_.AnalizaLog(linhas);
    for (const std::string& linha : an.all)
        All(linha);
    for (const EventoAnalisado& e : an.eventos)
        MostraEvento(e);
    for (const RegistroAnalisado& r : an.registros)
        MostraRegistro(r);
    // A beep signals that the analysis is finished.
    QApplication::beep();
}

}  // namespace dvq::legacy
