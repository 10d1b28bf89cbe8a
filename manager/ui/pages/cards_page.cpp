/*
 * Holds the cards page: a grid of card rows and the buttons that read, write, edit, erase, export
 * and import the controller's card memory through the page's link. Rows hold position, code, type,
 * three flag columns and four time windows. During a card read or an import, rows and progress
 * steps wait in pending lists. They go in a batch at a time, when the batch is full or when a
 * timer finds it old enough. Each method that reads or changes the grid first delivers what is
 * pending, so it sees the whole list. Reads and saves run inside the progress dialog's exec.
 */
#include "pages/cards_page.h"

#include "card_editor.h"
#include "grid_lines.h"
#include "link_control.h"
#include "message_dialog.h"
#include "pages/page_parts.h"
#include "progress_dialog.h"

#include "dvq/files/card_files.h"
#include "dvq/files/spreadsheet_xml.h"
#include "platform/text/cp1252.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/timer.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QItemSelectionModel>

#include <algorithm>
#include <cerrno>

namespace dvq::ui {

namespace {

using dvq::protocol::LinhaCartao;

// The number of cells Celulas builds and PoeCartao writes per row.
constexpr int kColunas = 10;
// A flag column holds this mark when the flag is set. Cartao reads a flag as set only when the
// cell is exactly this text.
constexpr const char* kMarca = "x";

QString Q(const std::string& texto) { return QString::fromStdString(texto); }

// The card's ten cells, as the list shows them.
QStringList Celulas(const LinhaCartao& cartao)
{
    // Example: a card that frees the pump and allows washing, but is not limited to shifts, gives
    // "x", "" and "x" in columns 3 to 5.
    const QString marca(kMarca);
    return {Q(cartao.posicao),     Q(cartao.codigo),      Q(cartao.tipo),
            cartao.liberaBomba ? marca : QString(), cartao.apenasTurnos ? marca : QString(),
            cartao.lavagem ? marca : QString(),     Q(cartao.horarios[0]), Q(cartao.horarios[1]),
            Q(cartao.horarios[2]), Q(cartao.horarios[3])};
}

// How often a batch that waits for the list is looked at.
constexpr int kPassoEntregaMs = 20;

}  // namespace

CardsPage::CardsPage(CardsEnvironment environment, QWidget* parent) : QWidget(parent), env_(std::move(environment))
{
    auto* layout = new QVBoxLayout(this);
    StringGrid3 = NovaGrade(this, "StringGrid3");
    layout->addWidget(StringGrid3, 1);
    auto* buttons = new QHBoxLayout;
    Button22 = new QPushButton(U("Ler Cartões"), this);
    Button21 = new QPushButton("Aplicar", this);
    Button20 = new QPushButton("Incluir", this);
    btAltCard = new QPushButton("Alterar", this);
    btDelCard = new QPushButton("Apagar", this);
    Button30 = new QPushButton(U("Limpa memória"), this);
    Button3 = new QPushButton("Limpa tabela", this);
    Button27 = new QPushButton("Exportar", this);
    Button31 = new QPushButton("Importar", this);
    // Unknown until the controller tells it.
    labelCardMem = new QLabel("?", this);
    labelOrigem = new QLabel(this);
    labelOrigem->setObjectName("labelOrigem");
    // On its own line: the row of buttons fills the window's width.
    layout->addWidget(labelOrigem);
    buttons->addWidget(new QLabel(U("Cartões na memória:"), this));
    buttons->addWidget(labelCardMem);
    buttons->addStretch();
    for (QPushButton* botao : {Button22, Button20, Button21, btAltCard, btDelCard, Button30, Button3, Button27, Button31})
        buttons->addWidget(botao);
    layout->addLayout(buttons);
    connect(Button22, &QPushButton::clicked, this, [this] { Button22Click(); });
    connect(Button21, &QPushButton::clicked, this, [this] { Button21Click(); });
    connect(btDelCard, &QPushButton::clicked, this, [this] { btDelCardClick(); });
    connect(Button20, &QPushButton::clicked, this, [this] { Button20Click(); });
    connect(btAltCard, &QPushButton::clicked, this, [this] { btAltCardClick(); });
    connect(Button30, &QPushButton::clicked, this, [this] { Button30Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button27, &QPushButton::clicked, this, [this] { Button27Click(); });
    connect(Button31, &QPushButton::clicked, this, [this] { Button31Click(); });
    // Each change of cell records the current row and turns the edit and delete buttons on or off
    // for it.
    connect(StringGrid3, &platform::vcl::TStringGrid::currentCellChanged, this,
            [this](int row, int, int, int) { StringGrid3SelectCell(row); });
    // Ticks every kPassoEntregaMs while a batch waits. It delivers only once the oldest pending
    // item has waited kEsperaEntrega by the progress dialog's clock, so rows that arrive slowly
    // still show.
    entrega_ = new platform::vcl::TTimer(this);
    entrega_->SetEnabled(false);
    entrega_->SetInterval(kPassoEntregaMs);
    entrega_->OnTimer = [this] {
        if (env_.progresso.Relogio().Now() - desdePendentes_ >= kEsperaEntrega)
            EntregaPendentes();
    };
}

void CardsPage::Titulos()
{
    // The titles fill row 0. Card rows start at row 1, which is why every loop over cards begins
    // there.
    ui::Titulos(*StringGrid3, {U("Índice"), U("Identificação"), "Tipo", "B", "T", "L", "T1-Inicio", "T1-Fim",
                               "T2-Inicio", "T2-Fim"});
}

void CardsPage::InicializaGrids()
{
    LimpaGrade(*StringGrid3);
    Titulos();
    // The code's sixteen digits and every type's name show whole; the flag
    // columns hold one "x" under a one-letter title.
    const QFontMetrics metrics(StringGrid3->font());
    // Each measured width gets two average characters plus 8 pixels of margin.
    const int margem = 2 * metrics.averageCharWidth() + 8;
    int tipo = 0;
    // Types 1 to 15 are measured as their upper-case hex digit, " - " and the type's name. For
    // example, type 10 is measured as "A - " plus its name. The widest one sets column 2.
    for (int codigo = 1; codigo <= 15; ++codigo)
        tipo = std::max(tipo, metrics.horizontalAdvance(QString::number(codigo, 16).toUpper() + " - " +
                                                        Q(std::string(dvq::protocol::NomeTipoCartao(codigo)))));
    const int larguras[] = {metrics.horizontalAdvance(U("Índice")), metrics.horizontalAdvance("0000000000000000"),
                            tipo, metrics.horizontalAdvance("B"), metrics.horizontalAdvance("T"),
                            metrics.horizontalAdvance("L")};
    // Only the first six columns are sized; the four time columns keep the grid's default width.
    for (int coluna = 0; coluna < static_cast<int>(std::size(larguras)); ++coluna)
        StringGrid3->setColumnWidth(coluna, larguras[coluna] + margem);
}

void CardsPage::InicializaArrays()
{
    // Every slot is emptied. InicializaTagType then names only slots 1 to 15, so slot 0 stays
    // empty.
    tabelaTipos_.fill(QString());
}

void CardsPage::InicializaTagType()
{
    for (int tipo = 1; tipo <= 15; ++tipo)
        tabelaTipos_[tipo] = Q(std::string(dvq::protocol::NomeTipoCartao(tipo)));
}

void CardsPage::SetButtons(bool enabled)
{
    // Export and import are left out, so they stay usable whatever state the link is in.
    for (QPushButton* botao : {Button22, Button20, Button21, btAltCard, btDelCard, Button30, Button3})
        botao->setEnabled(enabled);
}

dvq::link::MemoriaCartoes* CardsPage::Memoria() const
{
    // With no link function or no link, there is no memory. Every caller treats null as "do
    // nothing".
    LinkControl* link = env_.link ? env_.link() : nullptr;
    return link != nullptr ? link->Cartoes() : nullptr;
}

LinhaCartao CardsPage::Cartao(int linha) const
{
    // Delivers first so that a row just read is found.
    EntregaPendentes();
    LinhaCartao cartao;
    // Row 0 (the titles) and rows past the end give an empty card. Its empty position is what the
    // scanning loops stop on.
    if (linha < 1 || linha >= StringGrid3->RowCount())
        return cartao;
    const auto celula = [&](int coluna) {
        // The cells are turned from the grid's UTF-8 into CP1252 text.
        return platform::text::Utf8ToCp1252(StringGrid3->Cells(coluna, linha).toStdString());
    };
    cartao.posicao = celula(0);
    cartao.codigo = celula(1);
    cartao.tipo = StringGrid3->Cells(2, linha).toStdString();
    cartao.liberaBomba = celula(3) == kMarca;
    cartao.apenasTurnos = celula(4) == kMarca;
    cartao.lavagem = celula(5) == kMarca;
    for (int i = 0; i < 4; ++i)
        cartao.horarios[i] = celula(6 + i);
    return cartao;
}

void CardsPage::PoeCartao(int linha, const LinhaCartao& cartao)
{
    EntregaPendentes();
    // Writing past the end grows the grid only as far as this row.
    if (linha >= StringGrid3->RowCount())
        StringGrid3->SetRowCount(linha + 1);
    const QStringList celulas = Celulas(cartao);
    for (int coluna = 0; coluna < kColunas; ++coluna)
        StringGrid3->SetCell(coluna, linha, celulas[coluna]);
}

void CardsPage::AdicionaCartao(const LinhaCartao& cartao)
{
    // Placed, grown and scrolled as any grid line; the marks are set or
    // cleared as the card has them. During a read, a batch at a time: the
    // view, and a screen reader following it, hear of a batch, not of each
    // row and cell.
    if (!emLotes_) {
        // Outside a batch, each card goes into the grid on its own.
        AdicionaLinhas({Celulas(cartao)}, *StringGrid3);
        return;
    }
    // Starts the wait clock only when this is the first pending item.
    EsperaEntrega();
    pendentes_.push_back(Celulas(cartao));
    // A full batch of kLinhasPorEntrega rows goes in at once, without waiting for the timer.
    if (int(pendentes_.size()) >= kLinhasPorEntrega)
        EntregaPendentes();
}

void CardsPage::EsperaEntrega()
{
    // The clock starts only when both lists are empty, so the wait counts from the oldest pending
    // row or step.
    if (!pendentes_.empty() || !progressoPendente_.empty())
        return;
    desdePendentes_ = env_.progresso.Relogio().Now();
    entrega_->SetEnabled(true);
}

void CardsPage::EntregaPendentes() const
{
    // The timer stops, and the lists are swapped out before use, so each batch reaches the grid
    // once and the lists start empty again. Progress steps are replayed after their rows, so the
    // dialog never reports rows the grid does not show yet.
    entrega_->SetEnabled(false);
    std::vector<QStringList> linhas;
    linhas.swap(pendentes_);
    AdicionaLinhas(linhas, *StringGrid3);
    std::vector<PassoProgresso> progresso;
    progresso.swap(progressoPendente_);
    for (const PassoProgresso& passo : progresso)
        AvancaProgresso(passo);
}

void CardsPage::AvancaProgresso(const PassoProgresso& passo) const
{
    // A step with a maximum sets the bar's range. Any other step is a position with the
    // controller's answer, turned from CP1252 for display.
    if (passo.maximo)
        env_.progresso.SetMaximo(*passo.maximo);
    else
        env_.progresso.Progresso(passo.posicao, Q(platform::text::Cp1252ToUtf8(passo.resposta)),
                                 passo.milissegundos);
}

void CardsPage::RemoveCartao(int linha)
{
    EntregaPendentes();
    // The rows below move up one, all their columns, down to the first
    // empty row.
    int destino = std::max(1, linha);
    // Example: removing row 2 of cards in rows 1 to 4 copies row 3 into 2 and row 4 into 3. It
    // then copies the empty row 5, or blanks when past the end, into 4, and stops at the now-empty
    // row 5.
    while (!Cartao(destino).posicao.empty()) {
        for (int coluna = 0; coluna < kColunas; ++coluna)
            StringGrid3->SetCell(coluna, destino,
                                 destino + 1 < StringGrid3->RowCount() ? StringGrid3->Cells(coluna, destino + 1)
                                                                       : QString());
        ++destino;
    }
    // The grid's tag, which the import sets to the first free row, moves back one and never goes
    // below 1.
    SetGridTag(*StringGrid3, std::max(1, GridTag(*StringGrid3) - 1));
}

void CardsPage::SelecionaCartao(int linha)
{
    EntregaPendentes();
    StringGrid3->selectRow(linha);
}

bool CardsPage::CartaoNaLista(const std::string& codigo) const
{
    EntregaPendentes();
    const QString procurado = Q(codigo);
    // Matches the code column exactly as shown, with no change of case or padding.
    for (int linha = 1; linha < StringGrid3->RowCount(); ++linha)
        if (StringGrid3->Cells(1, linha) == procurado)
            return true;
    return false;
}

void CardsPage::SetCartoesNaMemoria(const std::string& texto) { labelCardMem->setText(Q(texto)); }

void CardsPage::SetOrigemDaLista(const std::string& serie)
{
    // An empty serial clears the label instead of naming a source.
    labelOrigem->setText(serie.empty() ? QString() : U("Lida da DVQ: ") + Q(serie));
}

void CardsPage::LimpaCartoes() { LimpaTabela(); }

void CardsPage::ConcluiProgresso()
{
    // The list is whole while the dialog shows its end.
    EntregaPendentes();
    env_.progresso.Conclui();
}

void CardsPage::ShowError(const std::string& texto) { env_.dialog.ShowDialog(Q(texto), kErro, kBotaoOk); }

void CardsPage::ShowMessage(const std::string& texto) { env_.dialog.ShowDialog(Q(texto), kInformacao, kBotaoOk); }

void CardsPage::SetBotoesLink(bool enabled)
{
    if (env_.setButtons)
        env_.setButtons(enabled);
}

// A maximum goes through the same queue as the positions, so within a batch it keeps its place
// among them.
void CardsPage::SetMaximo(int maximo) { Progride(PassoProgresso{maximo, 0, {}, 0}); }

void CardsPage::Progresso(int posicao, const std::string& resposta, std::uint32_t milissegundos)
{
    Progride(PassoProgresso{std::nullopt, posicao, resposta, milissegundos});
}

void CardsPage::Progride(const PassoProgresso& passo)
{
    if (!emLotes_) {
        AvancaProgresso(passo);
        return;
    }
    EsperaEntrega();
    // A step with neither a maximum nor an answer only moves the bar. Runs of such steps collapse
    // into the latest one: bare positions 10, 11 and 12 leave a single step at 12.
    const auto semLinha = [](const PassoProgresso& p) { return !p.maximo && p.resposta.empty(); };
    if (semLinha(passo) && !progressoPendente_.empty() && semLinha(progressoPendente_.back()))
        progressoPendente_.back() = passo;
    else
        progressoPendente_.push_back(passo);
}

void CardsPage::Button22Click()
{
    dvq::link::MemoriaCartoes* memoria = Memoria();
    if (memoria == nullptr)
        return;
    // The list is cleared, and the memory told it was discarded, so the read fills an empty list.
    Button3Click();
    memoria->startCardRead();
    // The read ends at the memory's end or with "Parar"; runs of free slots
    // and slots that do not answer are part of it, not its end.
    env_.progresso.SemVigia();
    emLotes_ = true;
    // Blocks until the read closes the dialog or the user stops it. Batching is on only for that
    // span.
    env_.progresso.exec();
    memoria->stopCardRead();
    emLotes_ = false;
    // Stopped with "Parar" or by the link: the dialog is gone, the rows read
    // go in before the window says where the read ended.
    progressoPendente_.clear();
    EntregaPendentes();
    // The stopping position is shown as six zero-padded digits; for example, 42 shows as 000042.
    if (const auto parou = memoria->LeituraInterrompida())
        env_.dialog.ShowDialog(U("Leitura interrompida: os cartões a partir da posição %1 não foram lidos.")
                                   .arg(*parou, 6, 10, QChar('0')),
                               kErro, kBotaoOk);
}

TForm3& CardsPage::Editor()
{
    // Made on first use, parented to this page and kept. It reaches the memory through a function,
    // so it finds the link as it is at each use.
    if (editor_ == nullptr)
        editor_ = new TForm3(env_.dialog, *this, [this] { return Memoria(); }, this);
    return *editor_;
}

void CardsPage::Button20Click()
{
    // The new card takes the first row with an empty position. It opens with no flags, no type or
    // code, and all four time windows at 00:00.
    int linha = 1;
    while (!Cartao(linha).posicao.empty())
        ++linha;
    const std::string zero = "00:00";
    Editor().linhasSelecionadas.clear();
    Editor().AbreCartao(false, linha, false, false, false, {zero, zero, zero, zero}, "", "");
    Editor().exec();
}

void CardsPage::btAltCardClick()
{
    EntregaPendentes();
    std::vector<int> linhas;
    // Selected rows other than the titles. With none selected, the current cell's row is used.
    for (const QModelIndex& indice : StringGrid3->selectionModel()->selectedRows())
        if (indice.row() >= 1)
            linhas.push_back(indice.row());
    if (linhas.empty())
        linhas.push_back(linhaAtual_);
    std::sort(linhas.begin(), linhas.end());
    for (int linha : linhas) {
        const LinhaCartao cartao = Cartao(linha);
        // The first selected row, in order, with a code that is neither empty nor sixteen zeros is
        // opened, and the editor gets every selected row. If no row qualifies, nothing opens.
        if (cartao.codigo.empty() || cartao.codigo == std::string(16, '0'))
            continue;
        Editor().linhasSelecionadas = linhas;
        Editor().AbreCartao(true, linha, cartao.liberaBomba, cartao.apenasTurnos, cartao.lavagem, cartao.horarios,
                            cartao.tipo, cartao.codigo);
        Editor().exec();
        return;
    }
}

void CardsPage::Button21Click()
{
    dvq::link::MemoriaCartoes* memoria = Memoria();
    if (memoria == nullptr)
        return;
    // Nothing runs when the memory does not start the save.
    if (!memoria->StartSaveCards())
        return;
    // Each pass runs the dialog until the send ends. Another pass follows only when the memory
    // reports cards beyond the list, the user says "Sim" and the erase of those cards starts.
    for (;;) {
        // The send closes the dialog at its end; "Parar" ends it early.
        env_.progresso.SemVigia();
        env_.progresso.exec();
        memoria->StopSaveCards();
        // An older firmware's check found cards the list does not hold: they
        // go only with the user's "Sim", and the check before the erase is
        // made again.
        const auto alem = memoria->CartoesAlemDaLista();
        if (!alem)
            break;
        if (!PerguntaSobreADvq(Q(dvq::link::MemoriaCartoes::PerguntaApagaAlemDaLista(*alem))))
            return;
        // Looked up again after the question, since the link or the page's permission may have
        // changed while the dialog was up.
        memoria = Memoria();
        if (memoria == nullptr || !memoria->ApagaAlemDaLista(*alem))
            return;
    }
    // Stopped, or the controller went away: what the memory and the list
    // are left with.
    if (const std::string faltou = memoria->GravacaoIncompleta(); !faltou.empty())
        ShowError(faltou);
}

bool CardsPage::Pergunta(const QString& texto)
{
    // Only an explicit "Sim" is yes. "Não", closing the dialog, or mrNone from a dialog already
    // open all count as no.
    return env_.dialog.ShowDialog(texto, kConfirmacao, kBotoesSimNao) == platform::vcl::mrYes;
}

bool CardsPage::PerguntaSobreADvq(const QString& texto)
{
    return ui::PerguntaSobreADvq(env_.dialog, texto, [this] {
        LinkControl* link = env_.link ? env_.link() : nullptr;
        // Passes 0 in place of the link's value when there is no link.
        return link != nullptr ? link->Ligacao() : 0u;
    });
}

void CardsPage::btDelCardClick()
{
    EntregaPendentes();
    // With no row chosen, or the title row, row 1 is used.
    const int linha = std::max(1, linhaAtual_);
    const LinhaCartao cartao = Cartao(linha);
    if (cartao.posicao.empty())
        return;
    // A card the list marks as pending is only taken out of the list after a question. Any other
    // card is erased from the memory by its code and position, cut to 16 and 6 characters, and its
    // row is left as it is here.
    if (cartao.Pendente()) {
        if (Pergunta(U("Deseja deletar o cartão ") + Q(cartao.codigo) + U(" da lista?")))
            RemoveCartao(linha);
        return;
    }
    if (!PerguntaSobreADvq(U("Deseja deletar o cartão ") + Q(cartao.posicao) + U(" da memória da DVQ?")))
        return;
    if (dvq::link::MemoriaCartoes* memoria = Memoria())
        memoria->SetEraseTag(cartao.codigo.substr(0, 16), cartao.posicao.substr(0, 6));
}

void CardsPage::Button30Click()
{
    // Refused before the question when the page may not send.
    if (Memoria() == nullptr)
        return;
    if (!PerguntaSobreADvq(U("Esse procedimento apagará todos os cartões da memória da DVQ. Prosseguir?")))
        return;
    // Looked up again after the question, for the same reason as in the save.
    if (dvq::link::MemoriaCartoes* memoria = Memoria())
        memoria->SetEraseMemTgx();
}

void CardsPage::Button3Click()
{
    // An empty list no longer shows what the memory holds: an older
    // firmware's "Aplicar", which rewrites the whole memory from the list,
    // needs a new read first.
    if (dvq::link::MemoriaCartoes* memoria = Memoria())
        memoria->ListaDescartada();
    // The source label is cleared together with the rows.
    labelOrigem->clear();
    LimpaTabela();
}

void CardsPage::LimpaTabela()
{
    // The memory keeps its cards: the count stays as the controller told it.
    pendentes_.clear();
    EntregaPendentes();
    LimpaGrade(*StringGrid3);
    Titulos();
}

QString CardsPage::Escolhe(const EscolhaArquivo& escolha)
{
    return env_.escolheArquivo ? env_.escolheArquivo(escolha) : EscolheArquivoQt(this, escolha);
}

void CardsPage::Button27Click()
{
    // A card log is never written over (the page says so); a workbook is
    // replaced without a question, as the export always does.
    const QString path = Escolhe(EscolhaArquivo{true, U("Exportar memória de cartões"),
                                                "Arquivos de log (*.log);;Arquivo MS-Excel (*.xml)", "log", false});
    // Chosen by the path's last three characters: "xml" writes the workbook, "log" the card log,
    // and anything else, such as an empty path, does nothing.
    if (path.right(3) == "xml") {
        ExportCardsXML(path);
        return;
    }
    if (path.right(3) != "log")
        return;
    std::vector<LinhaCartao> cartoes;
    // Only the rows down to the first empty position are saved; the workbook export takes every
    // row of the grid.
    for (int linha = 1; !Cartao(linha).posicao.empty(); ++linha)
        cartoes.push_back(Cartao(linha));
    const auto status = dvq::files::SalvaCartoes(path.toStdString(), cartoes);
    if (status.ok())
        return;
    // EEXIST gets its own message, since the card log is never written over.
    if (status.systemError() == EEXIST)
        env_.dialog.ShowDialog(U("Arquivo já existe, por favor, crie um arquivo novo."), kErro, kBotaoOk);
    else
        env_.dialog.ShowDialog(U("Não foi possível gravar o arquivo: ") + Q(platform::StatusText(status)), kErro,
                               kBotaoOk);
}

void CardsPage::ExportCardsXML(const QString& path)
{
    EntregaPendentes();
    dvq::files::LinhasGrade linhas;
    for (int linha = 1; linha < StringGrid3->RowCount(); ++linha)
        linhas.push_back({StringGrid3->Cells(0, linha).toStdString(), StringGrid3->Cells(1, linha).toStdString()});
    const auto status = dvq::files::ExportCardsXML(path.toStdString(), linhas);
    if (!status.ok())
        env_.dialog.ShowDialog(U("Erro ao criar arquivo.") + "\n" + Q(platform::StatusText(status)), kErro, kBotaoOk);
}

void CardsPage::Button31Click()
{
    const QString path = Escolhe(EscolhaArquivo{false, "Importar", "Arquivos de log (*.log)", "log"});
    // A cancelled choice or a file that does not exist does nothing.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const auto lidos = dvq::files::LeCartoes(path.toStdString());
    if (!lidos.ok()) {
        ShowError(platform::StatusText(lidos.status()));
        return;
    }
    // Below the rows already in the list.
    int linha = 1;
    while (!Cartao(linha).posicao.empty())
        ++linha;
    // The grid's tag is set to the first free row, so the imported cards go below the rows already
    // listed. Batching covers only the loop, and what is left is delivered after it.
    SetGridTag(*StringGrid3, linha);
    emLotes_ = true;
    for (const LinhaCartao& cartao : lidos->cartoes)
        AdicionaCartao(cartao);
    emLotes_ = false;
    EntregaPendentes();
    if (!lidos->recusadas.empty()) {
        QString texto = U("Linhas não importadas (o código do cartão deve ter 16 dígitos hexadecimais e o tipo um):");
        // Each rejected line is named by its number, one to a line.
        for (int recusada : lidos->recusadas)
            texto += "\n" + QString("Linha %1").arg(recusada);
        env_.dialog.ShowDialog(texto, kErro, kBotaoOk);
    }
}

void CardsPage::StringGrid3SelectCell(int row)
{
    linhaAtual_ = row;
    // A row whose code starts with "FF" turns off edit and delete. Any other row, including an
    // empty one, turns them on.
    const bool cartao = !StringGrid3->Cells(1, row).startsWith("FF");
    btDelCard->setEnabled(cartao);
    btAltCard->setEnabled(cartao);
}

}  // namespace dvq::ui
