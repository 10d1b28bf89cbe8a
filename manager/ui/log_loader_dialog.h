#pragma once
// TForm9, the dialog that loads a history log file back into the history
// page: a line at a time, with its progress, its details and "Parar".
#include "waiting_dialog.h"

#include "platform/clock/clock.h"
#include "platform/vcl/timer.h"

#include <QString>

#include <functional>
#include <string>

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

class TForm9 : public DialogoAguarde {
    Q_OBJECT
public:
    static constexpr int kEsperaMs = 500;

    TForm9(platform::Clock& clock, DestinoLog destino, QWidget* parent = nullptr);

    void SetLogFile(const QString& path) { path_ = path; }
    void LoadLogFile(const QString& path);

    void FormShow();
    void Timer1Timer();
    void Button29Click();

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
