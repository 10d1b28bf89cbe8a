/*
 * Drives AnsweringDialog::ShowDialog with a whileShown callback that clicks a button while the
 * dialog is up. It checks which buttons each button value shows, their captions and the result
 * returned. It also checks that a ShowDialog called from inside a showing dialog returns mrNone
 * and leaves the first text in place.
 */
#include "ui_test_support.h"

#include "platform/vcl/message_box.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using dvq::ui::testing::AnsweringDialog;
using namespace platform::vcl;

TEST(TForm7, ButtonsFollowTheButtonBits)
{
    struct Case {
        int buttons;
        QString first;
        bool secondShown;
        int firstResult;
    };
    const Case cases[] = {
        {4, "Ok", false, mrOk},
        {3, "Sim", true, mrYes},
        {1, "Sim", false, mrYes},
        {2, "Ok", true, mrOk},
    };
    for (const Case& c : cases) {
        AnsweringDialog dialog;
        // Clicking Button1 while shown ends the dialog with the first button's result, which the
        // table expects.
        dialog.whileShown = [](AnsweringDialog& d) { d.Button1->click(); };
        const int result = dialog.ShowDialog("pergunta", dvq::ui::kConfirmacao, c.buttons);
        EXPECT_EQ(dialog.Button1->text(), c.first) << c.buttons;
        EXPECT_EQ(!dialog.Button2->isHidden(), c.secondShown) << c.buttons;
        EXPECT_EQ(result, c.firstResult) << c.buttons;
    }

    AnsweringDialog question;
    question.whileShown = [](AnsweringDialog& d) { d.Button2->click(); };
    EXPECT_EQ(question.ShowDialog("apagar?", dvq::ui::kConfirmacao, dvq::ui::kBotoesSimNao), mrNo);
}

TEST(TForm7, ASecondMessageWhileOneIsShownReturnsNoneAndKeepsTheText)
{
    AnsweringDialog dialog;
    int nested = -1;
    dialog.whileShown = [&](AnsweringDialog& d) {
        // Cleared first so the nested ShowDialog does not run this callback again and recurse.
        d.whileShown = nullptr;
        nested = d.ShowDialog("segunda", dvq::ui::kErro, dvq::ui::kBotaoOk);
    };
    dialog.ShowDialog("primeira", dvq::ui::kErro, dvq::ui::kBotaoOk);
    EXPECT_EQ(nested, mrNone);
    // Only the outer text is recorded; the refused nested call adds nothing.
    EXPECT_EQ(dialog.texts, std::vector<QString>{"primeira"});
    EXPECT_EQ(dialog.Label1->text(), "primeira");
}

}  // namespace
