#include "main_window.h"
#include "ui_test_support.h"

#include "simulator.h"

#include "dvq/protocol/frame.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using dvq::link::testing::Simulator;
using dvq::ui::testing::AnsweringDialog;

template <class Cond>
bool waitServing(Cond cond)
{
    return testing_support::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return cond();
        },
        20s);
}

bool Polls(dvq::link::ThreadLan& thread, const std::string& command)
{
    const auto list = thread.ListaPolling();
    return std::find(list.begin(), list.end(), command) != list.end();
}

TEST(TForm1, AClientSeesNeitherTheTechnicalPagesNorTheClearBox)
{
    dvq::link::LinkTrace trace;
    AnsweringDialog dialog;
    for (auto level : {dvq::ui::kCliente, dvq::ui::kTecnico}) {
        dvq::ui::TForm1 window(level, trace, dialog);
        window.show();
        const bool technician = level != dvq::ui::kCliente;
        for (int page = 2; page <= 5; ++page)
            EXPECT_EQ(window.PageControl1->isTabVisible(page), technician) << "page " << page;
        EXPECT_EQ(window.CheckBox2->isVisible(), technician);
        EXPECT_TRUE(window.PageControl1->isTabVisible(1));
        EXPECT_TRUE(window.PageControl1->isTabVisible(6));
    }
}

TEST(TForm1, RunsFromTheConnectButtonToPollingAndClosesWithoutHanging)
{
    if (!Simulator::Available())
        GTEST_SKIP() << "the controller simulator is not in this tree";
    Simulator simulator(R"({"identity": {"type": 6, "firmware": "3.2"}})");
    ASSERT_TRUE(simulator.ok()) << simulator.error();
    testing_support::ScopedEnv map("TRZ_COM4", simulator.ptyLink());

    dvq::link::LinkTrace trace;
    AnsweringDialog dialog;
    bool closed = false;
    dvq::ui::TForm1 window(dvq::ui::kTecnico, trace, dialog);
    window.onClosed = [&] { closed = true; };
    window.show();
    ASSERT_TRUE(waitServing([&] { return window.StatusPanel(2) == "Off Line"; }));

    window.ComboBox7->setCurrentText("COM4");
    window.Button6Click();
    ASSERT_TRUE(waitServing([&] { return window.Button6->text() == "Fecha Serial"; }));
    ASSERT_TRUE(waitServing([&] { return window.StatusPanel(2) == "On Line"; }));
    ASSERT_TRUE(waitServing([&] { return window.Thread()->getTipoAutomacao() == '6'; }));

    window.PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(waitServing([&] { return Polls(*window.Thread(), "(&F)"); }));
    EXPECT_TRUE(Polls(*window.Thread(), dvq::protocol::AdicionaCheck("&W"))) << "type 6 with firmware 3.2";

    window.close();
    EXPECT_TRUE(closed);
    EXPECT_EQ(window.Thread(), nullptr);
    EXPECT_TRUE(dialog.texts.empty());
}

}  // namespace
