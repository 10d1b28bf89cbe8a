#pragma once
// The page "Eventos": the controller's event log read into a grid, the names
// of its events, and the event log file.
#include "file_choice.h"

#include "dvq/protocol/event_names.h"
#include "dvq/thread/reading_window.h"
#include "platform/vcl/string_grid.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QPushButton;

namespace dvq::ui {

class ReadingControl;
class TForm5;
class TForm7;

struct EventsEnvironment {
    TForm5& progresso;
    TForm7& dialog;
    std::function<ReadingControl*()> leituras;
    std::function<void(bool)> setButtons;
    // Empty: the system's file dialogs.
    EscolheArquivo escolheArquivo;
};

class EventsPage : public QWidget, public dvq::link::EventsWindow {
    Q_OBJECT
public:
    // The counts of the read buttons, "Ler todos" first.
    static constexpr std::array<int, 5> kContagens{8191, 1000, 500, 100, 50};

    explicit EventsPage(EventsEnvironment environment, QWidget* parent = nullptr);

    void InicializaGrids();
    void InicializaEventos();
    void SetButtons(bool enabled);

    // Handlers.
    void LeEventos(int count);   // Button12Click..Button16Click
    void Button17Click();        // "Salvar"
    void Button32Click();        // "Abrir"

    dvq::protocol::TabelaEventos& Tabela() override { return tabelaEventos_; }

    // What the event read asks of the page.
    void SetBotoesLink(bool enabled) override;
    void SetMaximo(int maximo) override;
    void Progresso(int posicao, const std::string& resposta, std::uint32_t milissegundos) override;
    void LimpaEventos() override;
    void AdicionaEvento(const std::string& linha) override;
    void ShowError(const std::string& texto) override;
    void ConcluiProgresso() override;

    platform::vcl::TStringGrid* StringEvents;
    std::array<QPushButton*, 5> BotoesEventos;   // Button12..Button16
    QPushButton* Button17;
    QPushButton* Button32;

private:
    QString Escolhe(const EscolhaArquivo& escolha);
    void Titulos();

    EventsEnvironment env_;
    dvq::protocol::TabelaEventos tabelaEventos_;
};

}  // namespace dvq::ui
