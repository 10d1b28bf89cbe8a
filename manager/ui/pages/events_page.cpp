/*
 * Builds the "Eventos" page: a ten-column grid, five read buttons, and the "Salvar" and "Abrir"
 * buttons. Each read button calls LeEventos with its count from kContagens. LeEventos clears the
 * grid, starts the read through the ReadingControl from the environment, and waits in the progress
 * dialog. Meanwhile the read reports back through the EventsWindow overrides: SetMaximo,
 * Progresso, LimpaEventos, AdicionaEvento and ConcluiProgresso. "Salvar" writes the filled rows to
 * a new log file, and "Abrir" loads such a file back through the same row helper. Dialogs,
 * progress, the file chooser and the reading control all come from EventsEnvironment.
 */
#include "pages/events_page.h"

#include "grid_lines.h"
#include "link_control.h"
#include "message_dialog.h"
#include "pages/page_parts.h"
#include "progress_dialog.h"

#include "dvq/files/log_files.h"
#include "platform/text/cp1252.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>

namespace dvq::ui {

namespace {

// The grid as a read starts: 18 rows, shown from the top.
constexpr int kLinhasLeitura = 18;
// The nine titled columns plus the untitled reply column; it is also how many cells each row gives
// when saved and how many widths InicializaGrids sets.
constexpr int kColunasEvento = 10;

}  // namespace

EventsPage::EventsPage(EventsEnvironment environment, QWidget* parent) : QWidget(parent), env_(std::move(environment))
{
    auto* layout = new QVBoxLayout(this);
    StringEvents = NovaGrade(this, "StringEvents");
    layout->addWidget(StringEvents, 1);
    auto* buttons = new QHBoxLayout;
    const char* captions[5] = {"Ler todos", "Ler últimos 1000", "Ler últimos 500", "Ler últimos 100",
                               "Ler últimos 50"};
    for (int i = 0; i < 5; ++i) {
        BotoesEventos[i] = new QPushButton(U(captions[i]), this);
        buttons->addWidget(BotoesEventos[i]);
        // The count is copied into each lambda, so every button keeps its own value after the loop
        // ends.
        const int count = kContagens[i];
        connect(BotoesEventos[i], &QPushButton::clicked, this, [this, count] { LeEventos(count); });
    }
    buttons->addStretch();
    Button17 = new QPushButton("Salvar", this);
    Button32 = new QPushButton("Abrir", this);
    buttons->addWidget(Button17);
    buttons->addWidget(Button32);
    layout->addLayout(buttons);
    connect(Button17, &QPushButton::clicked, this, [this] { Button17Click(); });
    connect(Button32, &QPushButton::clicked, this, [this] { Button32Click(); });
}

void EventsPage::InicializaGrids()
{
    LimpaGrade(*StringEvents);
    Titulos();
    // The widths follow the title order, from 62 for "Número" to 320 for the reply column.
    static constexpr int kLarguras[kColunasEvento] = {62, 40, 130, 200, 35, 35, 35, 35, 35, 320};
    for (int column = 0; column < kColunasEvento; ++column)
        StringEvents->setColumnWidth(column, kLarguras[column]);
}

void EventsPage::Titulos()
{
    // The tenth, untitled column keeps each event's whole reply. Clearing
    // the rows takes the title row too; the titles come back.
    ui::Titulos(*StringEvents, {U("Número"), "Vr.", "Data/Hora", "Evento", "P1", "P2", "P3", "P4", "P5", ""});
}

void EventsPage::InicializaEventos() { tabelaEventos_.Inicializa(); }

// Toggles the five read buttons and "Salvar" only; "Abrir" stays as it is, so a file can still be
// opened.
void EventsPage::SetButtons(bool enabled)
{
    for (QPushButton* botao : BotoesEventos)
        botao->setEnabled(enabled);
    Button17->setEnabled(enabled);
}

// With no reading control the grid is left untouched. If the read fails to start, the grid has
// already been cleared down to its titles.
void EventsPage::LeEventos(int count)
{
    ReadingControl* leituras = env_.leituras ? env_.leituras() : nullptr;
    if (leituras == nullptr)
        return;
    LimpaGrade(*StringEvents);
    Titulos();
    if (!leituras->StartReadEvents(count))
        return;
    // The read ends the dialog at its end: a lost reply waited for must not
    // look like the end.
    env_.progresso.SemVigia();
    // Blocks here until the dialog closes, either when the read ends it or when the operator
    // closes it.
    env_.progresso.exec();
    // Closing the dialog leaves the read; the events read so far stay.
    leituras->StopReadEvents();
}

// Uses the environment's chooser when one is set, otherwise the Qt file dialog.
QString EventsPage::Escolhe(const EscolhaArquivo& escolha)
{
    return env_.escolheArquivo ? env_.escolheArquivo(escolha) : EscolheArquivoQt(this, escolha);
}

// An existing file is refused twice: once before writing, and again if SalvaEventos reports
// EEXIST. The second case covers a file created between the check and the write.
void EventsPage::Button17Click()
{
    const QString path =
        Escolhe(EscolhaArquivo{true, "Exportar para arquivo de texto", "Arquivos de texto (*.log)", "log", false});
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        env_.dialog.ShowDialog(U("Arquivo já existe, por favor, crie um arquivo novo."), kErro, kBotaoOk);
        return;
    }
    std::vector<dvq::files::CelulasEvento> eventos;
    // Copying stops at the first row whose "Número" cell is empty. For example, with rows 1–3
    // filled and row 4 blank, three events are saved and any later rows are ignored.
    for (int row = 1; row < StringEvents->RowCount() && !StringEvents->Cells(0, row).isEmpty(); ++row) {
        dvq::files::CelulasEvento celulas;
        for (int column = 0; column < kColunasEvento; ++column)
            celulas[column] = StringEvents->Cells(column, row).toStdString();
        eventos.push_back(std::move(celulas));
    }
    const auto status = dvq::files::SalvaEventos(path.toStdString(), eventos);
    if (status.ok())
        return;
    // EEXIST gets the same message as the check before writing; any other failure shows the
    // system's status text.
    if (status.systemError() == EEXIST)
        env_.dialog.ShowDialog(U("Arquivo já existe, por favor, crie um arquivo novo."), kErro, kBotaoOk);
    else
        env_.dialog.ShowDialog(U("Não foi possível gravar o arquivo: ") +
                                   QString::fromStdString(platform::StatusText(status)),
                               kErro, kBotaoOk);
}

// The grid is cleared before the existence check, so a missing file leaves only the titles and
// shows no message.
void EventsPage::Button32Click()
{
    const QString path = Escolhe(
        EscolhaArquivo{false, "Abrir arquivo log de eventos", "Arquivos de log (*.log)", "log"});
    if (path.isEmpty())
        return;
    LimpaGrade(*StringEvents);
    Titulos();
    if (!QFileInfo::exists(path))
        return;
    const auto linhas = dvq::files::LeLinhas(path.toStdString());
    if (!linhas.ok()) {
        ShowError(platform::StatusText(linhas.status()));
        return;
    }
    // Each line fills the next row; the grid grows and scrolls as rows come.
    for (const std::string& linha : *linhas) {
        const auto celulas = dvq::files::CelulasArquivoEventos(linha);
        // The cells are joined with ';' and a trailing ';', the row form AdicionaLinha takes;
        // cells "1" and "A" become "1;A;".
        QString texto;
        for (const std::string& celula : celulas)
            texto += QString::fromStdString(celula) + ";";
        AdicionaLinha(texto, *StringEvents);
    }
}

// Forwarded only when the environment supplies a callback.
void EventsPage::SetBotoesLink(bool enabled)
{
    if (env_.setButtons)
        env_.setButtons(enabled);
}

void EventsPage::SetMaximo(int maximo) { env_.progresso.SetMaximo(maximo); }

void EventsPage::Progresso(int posicao, const std::string& resposta, std::uint32_t milissegundos)
{
    // The controller's reply is CP1252 and is converted to UTF-8 before the dialog shows it.
    env_.progresso.Progresso(posicao, QString::fromStdString(platform::text::Cp1252ToUtf8(resposta)),
                             milissegundos);
}

// Resets the grid to 18 rows scrolled to the top, so a new read fills it from the first row.
void EventsPage::LimpaEventos()
{
    LimpaGrade(*StringEvents);
    Titulos();
    StringEvents->SetRowCount(kLinhasLeitura);
    StringEvents->SetTopRow(1);
}

// Unlike Progresso, this does no code-page conversion, so the line must already be UTF-8.
void EventsPage::AdicionaEvento(const std::string& linha) { AdicionaLinha(QString::fromStdString(linha), *StringEvents); }

void EventsPage::ConcluiProgresso() { env_.progresso.Conclui(); }

void EventsPage::ShowError(const std::string& texto)
{
    env_.dialog.ShowDialog(QString::fromStdString(texto), kErro, kBotaoOk);
}

}  // namespace dvq::ui
