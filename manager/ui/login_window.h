#pragma once
// TForm4, the login window and the application's main form: closing it ends
// the program. It decides the access level and hands over to the main window.
#include "dvq/access/access_codes.h"
#include "dvq/access/manager_settings.h"

#include "platform/clock/clock.h"
#include "platform/vcl/timer.h"

#include <QMainWindow>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dvq::ui {

class TForm7;

// What the login window needs from the program around it.
struct LoginEnvironment {
    platform::Clock& clock;
    TForm7& dialog;
    ManagerSettings settings;
    // Creates the other windows and shows the main window at the level.
    std::function<void(NivelAcesso)> openMainWindow;
    // Ends the application: after too many wrong passwords, or when the
    // login window, the application's main form, is closed.
    std::function<void()> endApplication;
};

class TForm4 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kTentativasMaximas = 5;

    explicit TForm4(LoginEnvironment environment, QWidget* parent = nullptr);

    void FormCreate();
    void Timer1Timer();
    void ComboBox1Change();
    void Button1Click();
    void OpenMainWindow(NivelAcesso nivel);

    int FailedAttempts() const { return tentativas_; }
    QString StatusPanel1() const;

    QComboBox* ComboBox1;
    QLineEdit* MaskEdit1;
    QPushButton* Button1;
    QLabel* Image1;
    QLabel* Label2;
    platform::vcl::TTimer* Timer1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CodigosAcesso Codigos() const;

    LoginEnvironment env_;
    QLabel* panel0_;
    QLabel* panel1_;
    int tentativas_ = 1;
    std::string textoVersao_;
};

}  // namespace dvq::ui
