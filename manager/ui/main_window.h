#pragma once
// TForm1, the controller manager's main window: the pages of the working
// surface, the connect buttons, the status bar and the link pictures. The
// live view decoders (LiveViewPanels) draw into its controls; the page
// commands set requests on the link thread.
#include "access_codes.h"
#include "link_control.h"
#include "pictures.h"

#include "dvq/thread/link_window.h"

#include "platform/clock/clock.h"
#include "platform/vcl/string_grid.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QWidget;

namespace dvq::link {
class LinkTrace;
}

namespace dvq::ui {

class LiveViewPanels;
class TForm5;
class TForm6;
class TForm7;
class TForm10;
class TfrmDebug;

// The pages of PageControl1.
enum Pagina : int {
    kPaginaAbastecimentos = 0,
    kPaginaTerminal = 1,
    kPaginaDiagnostico = 2,
    kPaginaEventos = 3,
    kPaginaConfiguracao = 4,
    kPaginaCartoes = 5,
    kPaginaHistorico = 6,
    kPaginaMensagens = 7,
    kPaginaIdentificacoes = 8,
    kPaginaWireless = 9,
    kPaginas = 10,
};

// Channel 1..8, nozzle 1..4 as the ((channel - 1) x 4 + nozzle)-th of 32.
template <typename T>
using PorBico = std::array<T, 32>;

// The point "C<channel>E<nozzle>" named by a diagnostics control, from its
// name: a picture "C1E1" or "SC1E1", a label "LabelC1E1" or "LabelSC1E1".
struct PontoSelecionado {
    QChar canal;
    QChar bico;
};
std::optional<PontoSelecionado> PontoDoNomeDiagnostico(const QString& nome);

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
};

class TForm1 : public QMainWindow, public dvq::link::LinkWindow {
    Q_OBJECT
public:
    TForm1(MainWindowEnvironment environment, NivelAcesso nivel, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up.
    void FormCreate();
    void InicializaGrids();
    void InicializaEventos();
    void InicializaArrays();
    void InicializaGraphics();
    void InicializaTagType();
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
    int CriaPaginaHistorico(const QString& nome);
    void SetButtons(bool enabled);
    // The pages that follow the controller: called after each identification.
    void ApplyAccessLevel(int tipo, double firmware);
    void CheckBox2Click();

    // Live view.
    void FormatAb(const QString& resposta);
    void MostraLeituraCartao(const QString& leitura);
    void GridAbDblClick();
    void C1E1Click(const QString& nomeControle, QPoint posicao);
    void Habilita1Click();
    void Desabilita1Click();

    // Handlers of the terminal, events, configuration and wireless pages,
    // which the page commands fill in.
    void Button1Click();
    void Button2Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    void Button18Click();
    void Button19Click();
    void Button23Click();
    void Button24Click();
    void Button25Click();
    void Button32Click();
    void ComboBox18Change();
    void RadioButtonClick(int kind);
    void ConfigurarIdentificador1Click();
    void DesconfigurarIdentificador1Click();
    void Habilitaridentificador1Click();
    void Desabilitaridentificador1Click();
    void LQI11Click(const QString& nomeControle, QPoint posicao);
    void HabilitarWireless2Click();
    void DesabilitarWireless2Click();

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
    void TraceRXU(const std::string& line) override;
    void Decode(dvq::protocol::Decodificador decoder, const dvq::link::TDataCom& exchange) override;
    void IdentificationChanged(const dvq::protocol::Identificacao& identificacao) override;

    NivelAcesso Nivel() const { return nivel_; }
    LinkControl* ThreadLan() const { return threadLan_.get(); }
    LiveViewPanels& Paineis() { return *paineis_; }
    // The history grids: StringGrid2 first, then one per nozzle page.
    struct GradeHistorico {
        platform::vcl::TStringGrid* grade;
        QString nome;
    };
    const std::vector<GradeHistorico>& GradesHistorico() const { return gradesHistorico_; }
    const std::array<QString, 256>& TabelaTipos() const { return tabelaTipos_; }
    const std::vector<std::string>& TabelaEventos() const { return tabelaEventos_; }
    bool TabVisivel(int pagina) const;
    QString StatusPanel(int painel) const;
    void SetStatusPanel(int painel, const QString& texto);
    PontoSelecionado PontoDiagnostico() const { return pontoDiagnostico_; }
    // Where the diagnostics menus open; tests replace it to see the call.
    std::function<void(QMenu&, QPoint)> popupMenu;

    // Controls, by the names the pages give them.
    QTabWidget* PageControl1;
    QTabWidget* PageControl2;
    QLabel* StatusBar1[3];

    // Connection bar.
    QPushButton* Button6;
    QPushButton* Button7;
    QComboBox* ComboBox7;
    QLineEdit* editIP;
    ImageBox* imgSerial;
    ImageBox* imgLan;
    ImageBox* imgRede;
    QSlider* TrackBar1;
    QLabel* DisplayFirmSerial;
    QLabel* DisplayMonSerial;
    QLabel* DisplayBatSerial;
    QLabel* LabelSerie;

    // Page 0.
    QWidget* Panel23;
    QWidget* Panel11;
    QWidget* PanelBemVindo;
    QLabel* Label44;
    QLabel* Image46;
    QLabel* Image11;
    platform::vcl::TStringGrid* GridAb;
    platform::vcl::TStringGrid* GridVs;
    QCheckBox* CheckBox2;
    QPushButton* Button10;
    PorBico<ImageBox*> st;       // pump status pictures st1..st32
    PorBico<ImageBox*> tagSt;    // identifier status pictures

    // Page 1.
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo4;
    QPlainTextEdit* terminalPermanente;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button11;
    std::array<QRadioButton*, 8> RadioButton;
    QWidget* PanBicoModo;
    QWidget* PanBicoValor;
    QWidget* PanComando;
    QComboBox* comboBicoModo;
    QComboBox* ComboBicoVal;
    QComboBox* ComboModo;
    QLineEdit* TextValor;
    QLineEdit* textComando;
    QCheckBox* CheckBox1;

    // Page 2.
    PorBico<ImageBox*> C;          // C1E1..C8E4
    PorBico<ClickLabel*> LabelC;   // LabelC1E1..LabelC8E4
    PorBico<ImageBox*> SC;         // SC1E1..SC8E4
    PorBico<ClickLabel*> LabelSC;  // LabelSC1E1..LabelSC8E4
    QMenu* popup1;

    // Page 3.
    platform::vcl::TStringGrid* StringEvents;
    std::array<QPushButton*, 5> BotoesEventos;   // Button12..Button16
    QPushButton* Button17;
    QPushButton* Button32;

    // Page 4.
    QComboBox* ComboHora;
    QComboBox* ComboMinuto;
    QComboBox* ComboDia;
    QComboBox* ComboMes;
    QComboBox* ComboAno;
    QPushButton* Button19;
    QPushButton* Button23;
    QComboBox* ComboBox17;
    QComboBox* ComboBox18;
    QComboBox* ComboBox14;
    QComboBox* ComboBox15;
    QComboBox* ComboBox16;
    QLabel* Label18;
    QLabel* Label19;
    QLabel* Label20;
    QPushButton* Button24;
    QPushButton* Button25;
    QPushButton* Button18;
    QPlainTextEdit* memoConfig;

    // Page 5.
    platform::vcl::TStringGrid* StringGrid3;
    QPushButton* btAltCard;
    QPushButton* btDelCard;

    // Page 6.
    platform::vcl::TStringGrid* StringGrid2;
    platform::vcl::TStringGrid* StringGrid5;
    QPlainTextEdit* MemoHistorico;

    // Pages 7 to 9.
    QPlainTextEdit* MemoMensagens;
    platform::vcl::TStringGrid* GridID;
    PorBico<ImageBox*> LQI;    // LQI11..LQI84
    PorBico<ImageBox*> RSSI;   // RSSI11..RSSI84
    QMenu* Popup2;

    TForm10* Form10;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildConnectionBar(QWidget* bar);
    QWidget* BuildPageAbastecimentos();
    QWidget* BuildPageTerminal();
    QWidget* BuildPageDiagnostico();
    QWidget* BuildPageEventos();
    QWidget* BuildPageConfiguracao();
    QWidget* BuildPageCartoes();
    QWidget* BuildPageHistorico();
    QWidget* BuildPageWireless();
    void Guarded(const char* passo, const char* erro, const std::function<void()>& step);
    QList<QPushButton*> BotoesDoLink() const;
    void EnableConnectButtons();

    MainWindowEnvironment env_;
    NivelAcesso nivel_;
    std::unique_ptr<LinkControl> threadLan_;
    std::unique_ptr<LiveViewPanels> paineis_;
    std::vector<GradeHistorico> gradesHistorico_;
    std::array<QString, 256> tabelaTipos_;
    std::vector<std::string> tabelaEventos_;
    PontoSelecionado pontoDiagnostico_{};
    bool mostrado_ = false;
    bool fechando_ = false;
    double versao_ = 0.0;
};

}  // namespace dvq::ui
