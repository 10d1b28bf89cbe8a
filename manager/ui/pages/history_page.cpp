/*
 * Builds the history page. A tab control holds the all-nozzle grid StringGrid2 and the full text
 * in Memo2, plus one tab per nozzle added as records arrive. Beside it sits the error grid
 * StringGrid5. Records come from a read (Button26) or from a log file loaded by Form9, and each
 * goes through FormatLR. There bicos_ splits the record into memo text, a grid line, a nozzle
 * placement and error lines. gradesHistorico_ lists the grids in tab order with StringGrid2 first,
 * and gradeDoBico_ maps each nozzle to its index there, with -1 meaning none yet. Painting is
 * batched by a single-shot timer while rows pour in.
 */
#include "pages/history_page.h"

#include "grid_lines.h"
#include "link_control.h"
#include "log_loader_dialog.h"
#include "message_dialog.h"
#include "pages/page_parts.h"
#include "progress_dialog.h"

#include "dvq/files/log_files.h"
#include "dvq/files/spreadsheet_xml.h"
#include "platform/text/cp1252.h"
#include "platform/text/date_time_text.h"
#include "platform/text/strict_number.h"
#include "platform/vcl/message_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace dvq::ui {

namespace {

using platform::text::Cp1252ToUtf8;
using platform::text::Utf8ToCp1252;

// Tabs 0 and 1 (StringGrid2 and Memo2) survive LimpaHistorico; nozzle tabs start at index 2.
constexpr int kPaginasFixas = 2;
// With 100 ms, the page repaints at most about ten times a second during a read.
constexpr int kIntervaloPinturaMs = 100;
// Appended after every read, right before the serial number line.
constexpr const char* kSeparadorFim = "--------------------------------------------------------";

// Controller text is CP1252; this converts it to UTF-8 for Qt.
QString DoControlador(const std::string& texto) { return QString::fromStdString(Cp1252ToUtf8(texto)); }

}  // namespace

HistoryPage::HistoryPage(HistoryEnvironment environment, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)), bicos_(2000)
{
    // -1 marks a nozzle that has no page yet.
    gradeDoBico_.fill(-1);
    auto* layout = new QVBoxLayout(this);
    auto* grades = new QHBoxLayout;
    PageControl2 = new QTabWidget(this);
    // Created without a parent; addTab below reparents it to the tab widget.
    StringGrid2 = NovaGrade(nullptr, "StringGrid2");
    Memo2 = new QPlainTextEdit;
    Memo2->setObjectName("Memo2");
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    StringGrid5 = NovaGrade(this, "StringGrid5");
    StringGrid5->setMaximumWidth(220);
    PageControl2->addTab(StringGrid2, "Abastecimentos");
    PageControl2->addTab(Memo2, U("Inf. Completa"));
    grades->addWidget(PageControl2, 1);
    grades->addWidget(StringGrid5);
    layout->addLayout(grades, 1);

    auto* botoes = new QHBoxLayout;
    Button26 = new QPushButton("Iniciar leitura", this);
    Button29 = new QPushButton("Salvar", this);
    Button28 = new QPushButton("Abrir", this);
    Button9 = new QPushButton("Exportar para MS-Excel", this);
    Button10 = new QPushButton(U("Limpar memória"), this);
    for (QPushButton* botao : {Button26, Button29, Button28, Button9})
        botoes->addWidget(botao);
    botoes->addStretch();
    botoes->addWidget(Button10);
    layout->addLayout(botoes);

    // Form9 gets four callbacks, in order. The first clears StringGrid2 to 15 rows and StringGrid5
    // to 9 and restores the titles. The second passes a record to FormatLR after converting it
    // from UTF-8 to CP1252. The third appends a memo line. The fourth shows an error box.
    Form9 = new TForm9(env_.clock,
                       DestinoLog{
                           [this] {
                               LimpaLista(*StringGrid2, 15);
                               LimpaLista(*StringGrid5, 9);
                               Titulos();
                           },
                           [this](long n, const std::string& registro) { FormatLR(n, Utf8ToCp1252(registro)); },
                           [this](const QString& linha) { Memo2->appendPlainText(linha); },
                           [this](const QString& erro) {
                               platform::vcl::MessageDlg(erro, platform::vcl::MsgDlgType::Error,
                                                         platform::vcl::mbOK, this);
                           },
                       },
                       this);

    pintura_ = new QTimer(this);
    pintura_->setSingleShot(true);
    pintura_->setInterval(kIntervaloPinturaMs);
    // Fires once, 100 ms after AdiaPintura started it, and turns painting back on with one
    // repaint.
    connect(pintura_, &QTimer::timeout, this, [this] {
        setUpdatesEnabled(true);
        repaint();
    });

    connect(Button26, &QPushButton::clicked, this, [this] { Button26Click(); });
    connect(Button29, &QPushButton::clicked, this, [this] { Button29Click(); });
    connect(Button28, &QPushButton::clicked, this, [this] { Button28Click(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(StringGrid5, &platform::vcl::TStringGrid::cellClicked, this, [this](int row, int) { StringGrid5SelectCell(row); });
}

HistoryPage::~HistoryPage() = default;

// gradesHistorico_ keeps only StringGrid2 as entry 0, so nozzle pages get indices from 1.
void HistoryPage::InicializaGrids()
{
    LimpaGrade(*StringGrid2);
    LimpaGrade(*StringGrid5);
    Titulos();
    gradesHistorico_.assign(1, GradeHistorico{StringGrid2, "Abastecimentos"});
}

void HistoryPage::Titulos()
{
    // Clearing the rows takes the title row too; the titles come back.
    ui::Titulos(*StringGrid5, {"Registro", "Erro"});
    ui::Titulos(*StringGrid2, {"Reg.", "Bico", "P.U.", "Volume", "Total R$", "Data/Hora", "Tempo", "Enc.Anterior",
                               "Enc.Atual", "Enc.Calculado", U("Diferença"), "Erro", "TAG", "String"});
}

// The new grid copies StringGrid2's columns, widths, row heights, selection and title row, and has
// 10000 rows. It returns its index in gradesHistorico_; with only StringGrid2 listed, the first
// nozzle page gets 1. Only the first 10 characters of the name are kept as the page's sheet name.
int HistoryPage::CriaPaginaHistorico(const QString& nome)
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

void HistoryPage::FormatLR(long numero, const std::string& registro)
{
    // The current local year is handed to bicos_ before each record.
    bicos_.SetAno(platform::text::LocalDateTime(env_.clock.WallNow()).year);
    const auto linha = bicos_.FormatLR(numero, registro);
    // The memo receives the record's text even when no grid line results.
    Memo2->appendPlainText(DoControlador(linha.memo));
    if (linha.bico && linha.novoBico)
        gradeDoBico_[*linha.bico] = CriaPaginaHistorico("Bico " + QString::fromStdString(linha.codigoBico));
    if (linha.linha.empty())
        return;
    const QString texto = DoControlador(linha.linha);
    AdiaPintura();
    AdicionaLinha(texto, *StringGrid2);
    // The test "> 0" rules out -1 (no page) and 0 (StringGrid2 itself), so a row is never added to
    // the all-nozzle grid twice.
    if (linha.linhaNoBico && linha.bico && gradeDoBico_[*linha.bico] > 0)
        AdicionaLinha(texto, *gradesHistorico_[gradeDoBico_[*linha.bico]].grade);
    for (const std::string& erro : linha.erros)
        AdicionaLinha(DoControlador(erro), *StringGrid5);
}

// The first call turns off painting and starts the timer; calls while the timer runs do nothing.
// For example, 50 rows added within 100 ms cost a single repaint.
void HistoryPage::AdiaPintura()
{
    // A read adds a row per exchange; painting the page for each would cost
    // more than the exchange itself, so rows are shown a few times a second.
    if (pintura_->isActive())
        return;
    setUpdatesEnabled(false);
    pintura_->start();
}

// A record that failed to arrive gets a row in StringGrid2 and a "not received" row in
// StringGrid5, both marked with its number.
void HistoryPage::HistoricoErroRX(const std::string& texto, long numero)
{
    AdiaPintura();
    AdicionaLinha(DoControlador(dvq::protocol::HistoricoBicos::HistoricoErroRX(texto, numero)), *StringGrid2);
    AdicionaLinha(DoControlador(dvq::protocol::HistoricoBicos::ErroNaoRecebido(numero)), *StringGrid5);
}

// Rows from 1 on are blanked while row 0, the titles, is kept. Blanking comes before resizing so
// the rows that stay start empty, and the view then scrolls to the top.
void HistoryPage::LimpaLista(platform::vcl::TStringGrid& grade, int linhas)
{
    for (int row = 1; row < grade.RowCount(); ++row)
        for (int column = 0; column < grade.ColCount(); ++column)
            grade.SetCell(column, row, QString());
    grade.SetRowCount(linhas);
    SetGridTag(grade, 1);
    grade.SetTopRow(1);
}

void HistoryPage::LimpaHistorico()
{
    Memo2->clear();
    LimpaGrade(*StringGrid5);
    // Removes every nozzle tab from index 2 on. removeTab does not delete the page, so deleteLater
    // does.
    while (PageControl2->count() > kPaginasFixas) {
        QWidget* pagina = PageControl2->widget(kPaginasFixas);
        PageControl2->removeTab(kPaginasFixas);
        pagina->deleteLater();
    }
    // gradesHistorico_, gradeDoBico_ and bicos_ are reset together so that page indices and nozzle
    // mappings stay in step.
    gradesHistorico_.resize(1);
    gradeDoBico_.fill(-1);
    bicos_.LimpaHistorico();
    LimpaGrade(*StringGrid2);
    Titulos();
}

// Returns without clearing when no reading control exists; otherwise the whole history is cleared
// before the read starts.
void HistoryPage::Button26Click()
{
    ReadingControl* leituras = env_.leituras ? env_.leituras() : nullptr;
    if (leituras == nullptr)
        return;
    LimpaHistorico();
    // The controller that is read: the link may be gone when the read ends,
    // and "LabelSerie" with it.
    const QString serie = env_.serie ? env_.serie() : QString();
    leituras->StartReadHistorico();
    env_.progresso.exec();
    // Closing the dialog, by "Parar" or because the read went quiet, ends
    // the read; what was read stays.
    leituras->StopReadHistorico();
    // A read that ended before the last record (stopped, or the controller
    // went away) says so in the text that gets saved, and aloud when the
    // operator did not stop it.
    if (const auto parou = leituras->HistoricoInterrompido()) {
        const QString aviso = U("Leitura interrompida: os registros a partir de %1 não foram lidos.")
                                  .arg(QString::fromStdString(dvq::protocol::HistoricoBicos::Numero4(*parou)));
        Memo2->appendPlainText(aviso);
        if (!env_.progresso.Parado())
            env_.dialog.ShowDialog(aviso, kErro, kBotaoOk);
    }
    // The separator and serial number are appended after every read, interrupted or not.
    Memo2->appendPlainText(kSeparadorFim);
    Memo2->appendPlainText(U("Número de Série : ") + serie);
}

QString HistoryPage::Escolhe(const EscolhaArquivo& escolha)
{
    return env_.escolheArquivo ? env_.escolheArquivo(escolha) : EscolheArquivoQt(this, escolha);
}

void HistoryPage::Button29Click()
{
    const QString path = Escolhe(EscolhaArquivo{true, U("Salvar histórico de abastecimentos"),
                                                "Arquivos de log (*.log);;Arquivos XML (*.xml)", "log"});
    if (path.isEmpty())
        return;
    // A path ending in "xml", in any case, goes to the spreadsheet export; any other path gets the
    // memo text.
    if (path.endsWith("xml", Qt::CaseInsensitive)) {
        ExportHistoricoXML(path);
        return;
    }
    std::vector<std::string> linhas;
    for (QTextBlock bloco = Memo2->document()->begin(); bloco.isValid(); bloco = bloco.next())
        linhas.push_back(bloco.text().toStdString());
    // An empty document still holds one empty block, so without this the file would get one blank
    // line instead of none.
    if (Memo2->document()->isEmpty())
        linhas.clear();
    const auto status = dvq::files::SalvaLinhas(path.toStdString(), linhas);
    if (!status.ok())
        env_.dialog.ShowDialog(U("Não foi possível gravar o arquivo: ") +
                                   QString::fromStdString(platform::StatusText(status)),
                               kErro, kBotaoOk);
}

void HistoryPage::Button9Click()
{
    const QString path = Escolhe(EscolhaArquivo{true, "Exportar para MS-Excel", "Arquivos XML (*.xml)", "xml"});
    if (!path.isEmpty())
        ExportHistoricoXML(path);
}

void HistoryPage::ExportHistoricoXML(const QString& path)
{
    std::vector<dvq::files::PlanilhaHistorico> planilhas;
    for (const GradeHistorico& grade : gradesHistorico_) {
        // The first grid holds every nozzle's rows.
        const QString nome = planilhas.empty() ? QString("Todos") : grade.nome;
        dvq::files::PlanilhaHistorico planilha{nome.toStdString(), {}};
        for (int linha = 1; linha < grade.grade->RowCount(); ++linha) {
            std::vector<std::string> celulas;
            for (int coluna = 0; coluna < grade.grade->ColCount(); ++coluna)
                celulas.push_back(grade.grade->Cells(coluna, linha).toStdString());
            planilha.linhas.push_back(std::move(celulas));
        }
        planilhas.push_back(std::move(planilha));
    }
    const auto status = dvq::files::ExportHistoricoXML(path.toStdString(), planilhas);
    if (!status.ok())
        env_.dialog.ShowDialog(U("Erro ao criar arquivo.") + "\n" + QString::fromStdString(platform::StatusText(status)),
                               kErro, kBotaoOk);
}

// The history is cleared before Form9 loads the chosen file; exec waits until its dialog closes.
void HistoryPage::Button28Click()
{
    const QString path = Escolhe(EscolhaArquivo{false, "Abrir", "Arquivos de log (*.log)", "log"});
    if (path.isEmpty())
        return;
    LimpaHistorico();
    Form9->SetLogFile(path);
    Form9->exec();
}

// Does nothing unless PermiteLimparMemoria(true) was called. The confirmation receives the link
// number, or 0 with no reading control, and the control is fetched again after the question and
// skipped if there is none.
void HistoryPage::Button10Click()
{
    if (!limparMemoria_)
        return;
    const auto ligacao = [this] {
        ReadingControl* leituras = env_.leituras ? env_.leituras() : nullptr;
        return leituras != nullptr ? leituras->Ligacao() : 0u;
    };
    if (!PerguntaSobreADvq(env_.dialog, U("Esse procedimento irá apagar todas os abastecimentos. Prosseguir?"),
                           ligacao))
        return;
    if (ReadingControl* leituras = env_.leituras ? env_.leituras() : nullptr)
        leituras->SetEraseMemAb();
}

// Column 0 of the error grid holds a record number, shown one row lower in StringGrid2 because of
// the title row. Number 10 selects row 11 and scrolls so row 5 is on top, while number 3 selects
// row 4 with row 1 on top. A value that is not a number, is negative or lies past the end gives a
// beep instead.
void HistoryPage::StringGrid5SelectCell(int row)
{
    const auto numero = platform::text::ParseDecimal(StringGrid5->Cells(0, row).toStdString());
    if (!numero || *numero < 0 || *numero + 1 >= StringGrid2->RowCount()) {
        QApplication::beep();
        return;
    }
    const int a = int(*numero);
    StringGrid2->selectRow(a + 1);
    StringGrid2->SetTopRow(a + 1 > 6 ? a - 5 : 1);
}

// "Limpar memória" is enabled only when both the link and the permission allow it; the Excel
// export button is never toggled here.
void HistoryPage::SetButtons(bool enabled)
{
    for (QPushButton* botao : {Button26, Button29, Button28})
        botao->setEnabled(enabled);
    Button10->setEnabled(enabled && limparMemoria_);
}

// When allowed, the button is only shown; whether it is enabled is left to SetButtons.
void HistoryPage::PermiteLimparMemoria(bool permite)
{
    limparMemoria_ = permite;
    Button10->setVisible(permite);
    if (!permite)
        Button10->setEnabled(false);
}

void HistoryPage::SetBotoesLink(bool enabled)
{
    if (env_.setButtons)
        env_.setButtons(enabled);
}

void HistoryPage::SetMaximo(int maximo) { env_.progresso.SetMaximo(maximo); }

void HistoryPage::Progresso(int posicao, const std::string& resposta, std::uint32_t milissegundos)
{
    // The controller's reply is converted from CP1252 before the progress dialog shows it.
    env_.progresso.Progresso(posicao, DoControlador(resposta), milissegundos);
}

void HistoryPage::LimpaTexto() { Memo2->clear(); }

// A line of history text from the controller, converted from CP1252 and appended to the memo.
void HistoryPage::AdicionaTexto(const std::string& linha) { Memo2->appendPlainText(DoControlador(linha)); }

}  // namespace dvq::ui
