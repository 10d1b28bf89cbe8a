#pragma once
// A message dialog that answers at once and remembers what it was asked.
#include "message_dialog.h"

#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <QLabel>
#include <QString>

#include <functional>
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
// waits: the link thread's calls into the window go on.
template <class Cond>
bool WaitServing(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(40))
{
    return testing_support::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return cond();
        },
        limit);
}

}  // namespace dvq::ui::testing
