#pragma once
// Tpista, the older manager's one window: the serial link to the controller,
// the polling cycle driven by Timer1, the reply routing by `Pedido`, the
// command groups, the terminal page and the displays of every reply.
// Everything runs on the window thread, from the timers and the port's
// receive event.
#include "montador_resposta.h"
#include "pedido.h"

#include "platform/clock/clock.h"
#include "platform/serial/port.h"
#include "platform/vcl/com_port.h"
#include "platform/vcl/timer.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QWidget;

namespace platform::vcl {
class TStringGrid;
}

namespace dvq::legacy {

class Lampada;
class PaginaConfigurador;
class PaginaLeitorLog;

// The pages of PageControl1, by index.
enum Pagina {
    kPaginaAbastecimentos = 0,
    kPaginaTerminal = 1,
    kPaginaStatus = 2,
    kPaginaLeituraStatus = 3,
    kPaginaConfiguradorDvq = kPaginaConfigurador,
    kPaginaLeitorLog = 5,
};

class Tpista : public QMainWindow {
    Q_OBJECT
public:
    struct Ambiente {
        // The wall time shown and set, and the time every timer of the
        // window and its pages counts on.
        platform::Clock& clock;
        // A new port each time the window is made; a termios port by default.
        std::function<std::unique_ptr<platform::serial::Port>()> criaPorta;
        // The communication log's save dialog; an empty path when cancelled.
        std::function<std::string()> escolheLog;
        // Ends the program (the clock-set question answered No).
        std::function<void()> encerra;
        // The log reader's file dialogs (save or open); an empty path when
        // cancelled.
        std::function<std::string(bool salvar)> escolheArquivoLog;
    };

    explicit Tpista(Ambiente ambiente, QWidget* parent = nullptr);
    ~Tpista() override;

    // Published handlers.
    void SelButton9Click();   // "Abre Serial"
    void SelButton10Click();  // "Fecha Serial"
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void TrackBar1Change();
    void CheckBox10Click();
    void PageControl1Change();
    void Button10Click();   // " Leitura de Encerrantes "
    void Button11Click();   // " Alteração de preço unitário"
    void LbButton9Click();  // " Comando PRESET "
    void SelButton7Click(); // " Modo de funcionamento "
    void LbButton4Click();  // " Gravação de Encerrantes "
    void Button9Click();    // the terminal's "Envia comando"

    // Sends a text on the port; beeps and sends nothing while it is closed.
    void EscreveSerial(const std::string& texto);

    std::uint8_t Pedido() const { return pedido_; }
    platform::vcl::TTimer& Timer1() { return timer1_; }
    platform::vcl::TTimer& Timer2() { return timer2_; }
    platform::vcl::TComPort& ComPort1() { return *comPort1_; }
    PaginaConfigurador& Configurador() { return *configurador_; }
    PaginaLeitorLog& LeitorLog() { return *leitor_; }
    int AcknowledgementsSent() const { return incrementosEnviados_; }
    const std::string& ArquivoLog() const { return arquivoLog_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* CriaLegenda();
    QWidget* CriaPaginaAbastecimentos();
    QWidget* CriaPaginaTerminal();
    QWidget* CriaPaginaStatus();
    QWidget* CriaPaginaLeituraStatus();
    QWidget* CriaGruposComando();
    QWidget* CriaCanais();
    QWidget* CriaPainelInferior();

    void ComPort1AfterOpen();
    void ComPort1AfterClose();
    void ComPort1RxChar(int count);
    void LinhaFalhou(const platform::Status& status);

    void AplicaLeituraAutomatica();
    void Roteia(const std::string& resposta);
    void FormatAb(const std::string& resposta);
    void FormatVs(const std::string& resposta);
    void FormatSt(const std::string& resposta);
    void FormatCM(const std::string& resposta);

    // One command group's send: the port check, the send, `Pedido` 6 and the
    // group's result field.
    void EnviaGrupo(QLineEdit* resultado, const std::function<std::string()>& monta);
    void Traca(const std::string& linha);
    void Estado(int painel, const QString& texto);
    int IntervaloLeitura() const;
    bool LeituraAutomatica() const;

    bool esc_log(const std::string& linha, const std::string& arquivo);

    Ambiente ambiente_;
    std::unique_ptr<platform::vcl::TComPort> comPort1_;
    platform::vcl::TTimer timer1_;
    platform::vcl::TTimer timer2_;
    platform::vcl::TTimer timer3_;

    // Link state.
    std::uint8_t pedido_ = kPedidoApagaMemoria;
    MontadorResposta montador_;
    int passoLeitura_ = 0;
    bool statusVisto_ = false;
    bool pedidoFechar_ = false;
    // The window is closing: what the port's close stops is not reported.
    bool fechando_ = false;
    std::string arquivoLog_;
    QLineEdit* campoResultado_ = nullptr;
    std::string ultimoAbastecimento_;
    int linhaAbastecimento_ = 0;
    int incrementosEnviados_ = 0;

    // Controls addressed by number: entry n (1 to 32) the "Status" page lamp
    // of nozzle n, n + 32 its lamp in the channel boxes.
    std::array<Lampada*, 65> lampadas_{};

    QTabWidget* pageControl1_ = nullptr;
    PaginaConfigurador* configurador_ = nullptr;
    PaginaLeitorLog* leitor_ = nullptr;
    platform::vcl::TStringGrid* gridAb_ = nullptr;
    platform::vcl::TStringGrid* gridVs_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QCheckBox* terminalOnLine_ = nullptr;
    QWidget* panel9_ = nullptr;
    QPushButton* button9_ = nullptr;
    std::array<QRadioButton*, 10> escolhasTerminal_{};
    QWidget* panelModo_ = nullptr;
    QWidget* panelValor_ = nullptr;
    QWidget* panelComando_ = nullptr;
    QLineEdit* edit13_ = nullptr;
    QComboBox* comboBox11_ = nullptr;
    QLineEdit* edit11_ = nullptr;
    QLineEdit* edit12_ = nullptr;
    QLineEdit* edit15_ = nullptr;
    QCheckBox* incluirChecksum_ = nullptr;
    QPlainTextEdit* memo2_ = nullptr;

    QComboBox* comboBox1_ = nullptr;
    QComboBox* comboBox2_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QComboBox* comboBox4_ = nullptr;
    QLineEdit* edit4_ = nullptr;
    QLineEdit* edit3_ = nullptr;
    QComboBox* comboBox5_ = nullptr;
    QLineEdit* edit6_ = nullptr;
    QLineEdit* edit5_ = nullptr;
    QComboBox* comboBox6_ = nullptr;
    QComboBox* comboBox3_ = nullptr;
    QLineEdit* edit7_ = nullptr;
    QComboBox* comboBox7_ = nullptr;
    QLineEdit* edit8_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QListWidget* listBox1_ = nullptr;

    QSlider* trackBar1_ = nullptr;
    QCheckBox* checkBox2_ = nullptr;
    QCheckBox* checkBox10_ = nullptr;
    QPushButton* button3_ = nullptr;
    QPushButton* button7_ = nullptr;
    QComboBox* comboBox17_ = nullptr;
    Lampada* hhALed1_ = nullptr;
    Lampada* ledPorta_ = nullptr;
    QLCDNumber* display1_ = nullptr;
    QLCDNumber* displayMon_ = nullptr;
    QLCDNumber* displayFirm_ = nullptr;
    std::array<QLabel*, 3> statusBar1_{};
};

}  // namespace dvq::legacy
