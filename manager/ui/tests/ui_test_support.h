#pragma once
// A message dialog that answers at once and remembers what it was asked.
#include "main_window.h"
#include "message_dialog.h"
#include "waiting_dialog.h"

#include "testing/pty_pair.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dvq::ui::testing {

class AnsweringDialog : public TForm7 {
public:
    std::vector<QString> texts;
    // Runs while the dialog "shows"; the default clicks nothing.
    std::function<void(AnsweringDialog&)> whileShown;
    int answer = 1;  // mrOk

protected:
    int RunModal() override
    {
        texts.push_back(Label1->text());
        setResult(answer);
        if (whileShown)
            whileShown(*this);
        return result();
    }
};

// Waits for cond with the window's events served meanwhile, as a person
// waits: the link thread's calls into the window go on. Once the test has
// failed it waits no more: what the test goes on to check after a failure
// is said at once, and the test ends with what it saw.
template <class Cond>
bool WaitServing(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(40))
{
    return testing_support::waitFor(
        [&] {
            if (::testing::Test::HasFailure())
                return true;
            QCoreApplication::processEvents();
            return cond();
        },
        limit) &&
           !::testing::Test::HasFailure();
}

// The link as the window shows it to its user, in the status bar: the link
// panel says "On Line" from the controller's first reply on; once no link is
// open (closed by the user, or the controller's end gone) it says "Off Line"
// and the controller panel "Automação ausente". The window reports a close
// to the user (the captions, the pictures, the pages) before the status bar
// says "Off Line", so a test that waits for that has the close behind it.
// The connect buttons' captions are not read as the state: they say what a
// press does next, and "Fecha Serial" stays while a lost port is waited for.
inline bool EmLinha(const TForm1& form) { return form.StatusPanel(kPainelLink) == "On Line"; }

inline bool SemLigacao(const TForm1& form)
{
    return form.StatusPanel(kPainelLink) == "Off Line" &&
           form.StatusPanel(kPainelAutomacao) == QString::fromUtf8("Automação ausente");
}

// Held by a test of the whole program: from its first failure on, the
// dialog the program holds open modally is closed as its user would close
// it ("Parar" in a progress dialog, which stops the read or send; Cancel in
// any other), so that the click that opened it returns and the test ends
// with what it saw instead of waiting on work nobody looks at any more.
class FimNaFalha {
public:
    FimNaFalha()
    {
        vigia_.setInterval(20);
        QObject::connect(&vigia_, &QTimer::timeout, [] {
            if (!::testing::Test::HasFailure())
                return;
            auto* aberto = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (aberto == nullptr)
                return;
            if (auto* aguarde = qobject_cast<DialogoAguarde*>(aberto); aguarde && aguarde->Button29->isEnabled())
                aguarde->Button29->click();
            else
                aberto->reject();
        });
        vigia_.start();
    }

private:
    QTimer vigia_;
};

// Held while the program must not start a read or a send (it was refused, or
// the user said "Não"): the progress dialog showing is the failure, said at
// once; a FimNaFalha held by the test then stops the work with "Parar".
class SemProgresso {
public:
    SemProgresso(const QWidget& progresso, std::string oQue) : oQue_(std::move(oQue))
    {
        vigia_.setInterval(20);
        QObject::connect(&vigia_, &QTimer::timeout, [this, &progresso] {
            if (!progresso.isVisible())
                return;
            vigia_.stop();
            ADD_FAILURE() << oQue_;
        });
        vigia_.start();
    }

private:
    std::string oQue_;
    QTimer vigia_;
};

}  // namespace dvq::ui::testing
