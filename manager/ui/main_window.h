#pragma once
// TForm1, the controller manager's main window: the shell around the pages
// (the page control, the start-up steps, the access level rules and the
// link events), the connect buttons, the status bar and the link pictures.
// Each page owns its controls and handlers; the live view decoders
// (LiveViewPanels) draw into the pages they paint.
#include "file_choice.h"
#include "link_control.h"
#include "page_link.h"
#include "pictures.h"
#include "platform/serial/port.h"

#include "dvq/access/access_codes.h"
#include "dvq/thread/link_window.h"
#include "dvq/thread/page_ids.h"

#include "platform/clock/clock.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;

namespace dvq::link {
class LinkTrace;
}

namespace dvq::ui {

class CardsPage;
class ConfigurationPage;
class DiagnosticsPage;
class EventsPage;
class FuellingsPage;
class HistoryPage;
class IdentificationsPage;
class LiveViewPanels;
class MessagesPage;
class TerminalPage;
class WirelessPage;
class TForm5;
class TForm6;
class TForm7;
class TForm10;
class TfrmDebug;
class TagReaderLink;

// What the window needs from the program around it.
struct MainWindowEnvironment {
    platform::Clock& clock;
    dvq::link::LinkTrace& trace;
    TForm7& dialog;
    TfrmDebug& debug;
    TForm5& progresso;
    TForm6& conectando;
    // The version number of the login window.
    double versao = 0.0;
    // Starts the link thread (the window keeps it until it closes).
    std::function<std::unique_ptr<LinkControl>(class TForm1&)> createLinkThread;
    // Closes the login window, which ends the program.
    std::function<void()> closeLogin;
    // The pages' open and save dialogs; empty for the system's.
    EscolheArquivo escolheArquivo = {};
    // The tag reader's serial port; empty for the system's.
    std::function<std::unique_ptr<platform::serial::Port>()> criaPortaRXU = {};
};

class TForm1 : public QMainWindow, public dvq::link::LinkWindow {
    Q_OBJECT
public:
    TForm1(MainWindowEnvironment environment, NivelAcesso nivel, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up.
    void FormCreate();
    void InicializaGrids();
    void InicializaGraphics();
    void FormShow();
    void CreateThreads();
    // Closing ends the link thread and then the program.
    void FormClose();

    void PageControl1Change();
    void Button6Click();
    void Button7Click();
    void TrackBar1Change();
    void IndySocket1Connected() override;
    void IndySocket1Disconnected() override;
    void SetButtons(bool enabled);
    // The pages that follow the controller: called after each identification.
    void ApplyAccessLevel(int tipo, double firmware);
    void MostraLeituraCartao(const QString& leitura);
    // The tag reader's port.
    void Button34Click();
    void ComPortRXUAfterOpen();
    void ComPortRXUAfterClose();
    TagReaderLink& RXU() { return *rxu_; }

    // What the link thread asks of the window.
    int ActivePage() const override;
    bool LimparAbastecidas() const override;
    int PollIntervalPosition() const override;
    void SetStatusPanel(int panel, const std::string& text) override;
    void SetNetworkPicture(bool livre) override;
    void SetLabelSerie(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ConnectingStage(int stage, const std::string& text) override;
    void StageDone(int stage) override;
    void StageFailed(int stage) override;
    void CloseConnecting() override;
    void TcpConnectFailed() override;
    void ComPortAfterOpen() override;
    void ComPortAfterClose() override;
    void ComPortLost() override;
    void TraceRXU(const std::string& line) override;
    void Decode(const dvq::protocol::RespostaPolling& resposta) override;
    void IdentificationChanged(const dvq::protocol::Identificacao& identificacao) override;

    NivelAcesso Nivel() const { return nivel_; }
    LinkControl* ThreadLan() const { return threadLan_.get(); }
    ReadingControl* Leituras() const;
    LiveViewPanels& Paineis() { return *paineis_; }
    bool TabVisivel(int pagina) const;
    // Whether the user may have the page now, by the access level and the
    // controller: a page the user may not have is neither shown nor reached.
    bool PaginaPermitida(int pagina) const;
    // Whether a page may send what it asks, at this level.
    bool PodeEnviar(int pagina, Envio envio) const;
    QString StatusPanel(int painel) const;
    void SetStatusPanel(int painel, const QString& texto);

    // The pages, in the order of PageControl1.
    FuellingsPage& Abastecimentos() { return *abastecimentos_; }
    TerminalPage& Terminal() { return *terminal_; }
    DiagnosticsPage& Diagnostico() { return *diagnostico_; }
    EventsPage& Eventos() { return *eventos_; }
    ConfigurationPage& Configuracao() { return *configuracao_; }
    CardsPage& Cartoes() { return *cartoes_; }
    HistoryPage& Historico() { return *historico_; }
    MessagesPage& Mensagens() { return *mensagens_; }
    IdentificationsPage& Identificacoes() { return *identificacoes_; }
    WirelessPage& Wireless() { return *wireless_; }

    QTabWidget* PageControl1;
    QLabel* StatusBar1[3];

    // Connection bar.
    QPushButton* Button6;
    QPushButton* Button7;
    QComboBox* ComboBox7;
    QLineEdit* editIP;
    ImageBox* imgSerial;
    ImageBox* imgLan;
    ImageBox* imgRede;
    QComboBox* ComComboBox1;
    QPushButton* Button34;
    ImageBox* imgRXU;
    QSlider* TrackBar1;
    QLabel* DisplayFirmSerial;
    QLabel* DisplayMonSerial;
    QLabel* DisplayBatSerial;
    QLabel* LabelSerie;

    // The details dialog, which the fuellings page opens on a double click.
    TForm10* Form10;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildConnectionBar(QWidget* bar);
    void Guarded(const char* passo, const char* erro, const std::function<void()>& step);
    void EnableConnectButtons();
    // Shows or hides a page; a hidden page cannot be reached by any means,
    // and hiding it closes the dialogs it has open.
    void MostraPagina(int pagina, bool visivel);
    // The link closed or lost: the pages as for no controller identified.
    void SemControlador();
    // Leaves a page that is no longer permitted.
    void SaiDePaginaProibida();
    LinkControl* LinkDaPagina(int pagina) { return links_[pagina]->Link(); }
    ReadingControl* LeiturasDaPagina(int pagina) { return links_[pagina]->Reads(); }

    MainWindowEnvironment env_;
    NivelAcesso nivel_;
    std::unique_ptr<LinkControl> threadLan_;
    // Each page's way to the link.
    std::array<std::unique_ptr<PageLink>, kPaginas> links_;
    // The page whose polls the link thread builds; read by that thread.
    std::atomic<int> paginaAtiva_{kPaginaAbastecimentos};
    std::unique_ptr<LiveViewPanels> paineis_;
    FuellingsPage* abastecimentos_;
    TerminalPage* terminal_;
    DiagnosticsPage* diagnostico_;
    EventsPage* eventos_;
    ConfigurationPage* configuracao_;
    CardsPage* cartoes_;
    HistoryPage* historico_;
    MessagesPage* mensagens_;
    IdentificationsPage* identificacoes_;
    WirelessPage* wireless_;
    TagReaderLink* rxu_;
    bool mostrado_ = false;
    bool fechando_ = false;
    double versao_ = 0.0;
};

}  // namespace dvq::ui
