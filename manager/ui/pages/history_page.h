#pragma once
// The page "Histórico": the fuellings the controller stored, as a grid, as
// text and with their errors, and one more grid per nozzle page; the read
// from the controller, the history log files and the erase of the memory.
#include "file_choice.h"

#include "dvq/protocol/history_rows.h"
#include "dvq/thread/reading_window.h"
#include "platform/clock/clock.h"
#include "platform/vcl/string_grid.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace dvq::ui {

class ReadingControl;
class TForm5;
class TForm7;
class TForm9;

struct HistoryEnvironment {
    platform::Clock& clock;
    TForm5& progresso;
    TForm7& dialog;
    std::function<ReadingControl*()> leituras;
    // The serial number as "LabelSerie" shows it.
    std::function<QString()> serie;
    // The main window's link buttons.
    std::function<void(bool)> setButtons;
    // Empty: the system's file dialogs.
    EscolheArquivo escolheArquivo;
};

class HistoryPage : public QWidget, public dvq::link::HistoryWindow {
    Q_OBJECT
public:
    explicit HistoryPage(HistoryEnvironment environment, QWidget* parent = nullptr);
    ~HistoryPage() override;

    void InicializaGrids();
    // A new page named nome with a grid like StringGrid2; gives its place in
    // GradesHistorico.
    int CriaPaginaHistorico(const QString& nome);

    // The history grids: StringGrid2 first, then one per nozzle page.
    struct GradeHistorico {
        platform::vcl::TStringGrid* grade;
        QString nome;
    };
    const std::vector<GradeHistorico>& GradesHistorico() const { return gradesHistorico_; }

    // A record (the controller's 8-bit text) into the grids and the text.
    void FormatLR(long numero, const std::string& registro) override;
    void HistoricoErroRX(const std::string& texto, long numero) override;
    void LimpaHistorico();

    // Handlers.
    void Button26Click();   // "Iniciar leitura"
    void Button29Click();   // "Salvar"
    void Button28Click();   // "Abrir"
    void Button9Click();    // "Exportar para MS-Excel"
    // The history grid and every nozzle grid as one spreadsheet workbook.
    void ExportHistoricoXML(const QString& path);
    void Button10Click();   // "Limpar memória"
    void StringGrid5SelectCell(int row);
    void SetButtons(bool enabled);
    // Whether the access level may erase the fuelling memory: when not,
    // "Limpar memória" is hidden and never enabled or acted on.
    void PermiteLimparMemoria(bool permite);
    void SetBotoesLink(bool enabled) override;

    // What the read and the loader ask of the page.
    void SetMaximo(int maximo) override;
    void Progresso(int posicao, const std::string& resposta, std::uint32_t milissegundos) override;
    void LimpaTexto() override;
    void AdicionaTexto(const std::string& linha) override;

    QTabWidget* PageControl2;
    platform::vcl::TStringGrid* StringGrid2;
    platform::vcl::TStringGrid* StringGrid5;
    QPlainTextEdit* Memo2;
    QPushButton* Button26;
    QPushButton* Button29;
    QPushButton* Button28;
    QPushButton* Button9;
    QPushButton* Button10;
    TForm9* Form9;

private:
    QString Escolhe(const EscolhaArquivo& escolha);
    bool limparMemoria_ = true;
    void Titulos();
    void AdiaPintura();
    void LimpaLista(platform::vcl::TStringGrid& grade, int linhas);

    HistoryEnvironment env_;
    dvq::protocol::HistoricoBicos bicos_;
    std::vector<GradeHistorico> gradesHistorico_;
    // The place in GradesHistorico of each nozzle's grid, -1 before its first record.
    std::array<int, dvq::protocol::kBicosHistorico> gradeDoBico_{};
    // Paints the history grid at most this often while rows pour in.
    QTimer* pintura_;
};

}  // namespace dvq::ui
