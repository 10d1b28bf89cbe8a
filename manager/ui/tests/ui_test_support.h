#pragma once
// A message dialog that answers at once and remembers what it was asked.
#include "message_dialog.h"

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

}  // namespace dvq::ui::testing
