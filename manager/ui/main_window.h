#pragma once
// TForm1 as far as the link needs it: the pages (whose choice steers the
// polling list), the connect buttons, the poll-rate track bar, the terminal
// and the status bar. It starts the link thread when first shown and ends it
// when it closes.
#include "access_codes.h"

#include "dvq/link/link_window.h"
#include "dvq/link/thread_lan.h"
#include "platform/serial/termios_port.h"
#include "platform/vcl/clock.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace dvq::ui {

class TForm7;

class TForm1 : public QMainWindow, public dvq::link::LinkWindow {
    Q_OBJECT
public:
    static constexpr const char* kHostPadrao = "192.168.0.91";

    TForm1(NivelAcesso nivel, dvq::link::LinkTrace& trace, TForm7& dialog,
           platform::vcl::Clock& clock = platform::vcl::SystemClock::Instance(), QWidget* parent = nullptr);
    ~TForm1() override;

    // Called when the window has closed and the link thread has ended.
    std::function<void()> onClosed;

    NivelAcesso Nivel() const { return nivel_; }
    dvq::link::ThreadLan* Thread() { return thread_.get(); }

    void Button6Click();
    void Button7Click();
    void PageControl1Change();
    void FormClose();

    QTabWidget* PageControl1;
    QCheckBox* CheckBox2;
    QPlainTextEdit* Memo1;
    QLineEdit* editIP;
    QComboBox* ComboBox7;
    QPushButton* Button6;
    QPushButton* Button7;
    QSlider* TrackBar1;
    QLabel* LabelSerie;

    // --- LinkWindow ---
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
    void IndySocket1Connected() override;
    void IndySocket1Disconnected() override;
    void TcpConnectFailed() override;
    void ComPortAfterOpen() override;
    void ComPortAfterClose() override;
    void TraceRXU(const std::string& line) override;
    void Decode(dvq::protocol::Decodificador decoder, const dvq::link::TDataCom& exchange) override;
    void IdentificationChanged(const dvq::protocol::Identificacao& identificacao) override;

    QString StatusPanel(int panel) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyAccessLevel();
    void EnableConnectButtons();

    NivelAcesso nivel_;
    dvq::link::LinkTrace& trace_;
    TForm7& dialog_;
    platform::vcl::Clock& clock_;
    platform::serial::TermiosPort port_;
    std::unique_ptr<dvq::link::ThreadLan> thread_;
    QLabel* panel1_;
    QLabel* panel2_;
    QLabel* imgRede_;
    bool closed_ = false;
};

}  // namespace dvq::ui
