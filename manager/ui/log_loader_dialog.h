#pragma once
// TForm9, the dialog that loads a history log file back into the history
// page: a line at a time, with its progress, its details and "Parar".
#include "platform/clock/clock.h"
#include "platform/vcl/timer.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace dvq::ui {

// Where the loaded lines go: the history page.
struct DestinoLog {
    // Clears the history grid and the errors list before the load.
    std::function<void()> limpaGrades;
    // A record line's number and record (UTF-8).
    std::function<void(long, const std::string&)> formatLR;
    // Any other line, back to the full text.
    std::function<void(const QString&)> adicionaTexto;
    // A load that cannot go on, with the reason.
    std::function<void(const QString&)> erro;
};

class TForm9 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAltura = 250;
    static constexpr int kAlturaDetalhes = 402;
    static constexpr int kEsperaMs = 500;

    TForm9(platform::Clock& clock, DestinoLog destino, QWidget* parent = nullptr);

    void SetLogFile(const QString& path) { path_ = path; }
    void LoadLogFile(const QString& path);

    void FormShow();
    void Timer1Timer();
    void Button29Click();
    void Button1Click();

    QProgressBar* ProgressBar1;
    QPushButton* Button29;
    QPushButton* Button1;
    QWidget* Panel1;
    QPlainTextEdit* Memo1;
    platform::vcl::TTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::Clock& clock_;
    DestinoLog destino_;
    QString path_;
    bool parar_ = false;
};

}  // namespace dvq::ui
