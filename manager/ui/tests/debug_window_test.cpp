#include "debug_window.h"

#include "dvq/transport/link_trace.h"
#include "platform/clock/clock.h"
#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using dvq::link::LinkTrace;
using dvq::ui::TfrmDebug;

QStringList Lines(dvq::ui::ListaDeLinhas* memo)
{
    QStringList lines = memo->toPlainText().split('\n');
    lines.removeAll(QString());
    return lines;
}

TEST(TfrmDebug, MethodLinesOnlyWhileVisibleExchangeLinesAlways)
{
    platform::ManualClock clock;
    LinkTrace trace(clock);
    TfrmDebug window;
    window.Attach(trace);

    trace.Method("hidden");
    trace.Exchange("Comando :(&S)");
    trace.MethodAlways("Lixo In : (S)");
    window.show();
    trace.Method("Write");
    window.hide();
    trace.Method("hidden again");

    const QStringList methods = Lines(window.Memo5);
    ASSERT_EQ(methods.size(), 2);
    EXPECT_TRUE(methods[0].endsWith(" - Lixo In : (S)"));
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\d - Write$").match(methods[1]).hasMatch()) << methods[1].toStdString();
    EXPECT_EQ(Lines(window.Memo1), QStringList{"Comando :(&S)"});
}

TEST(TfrmDebug, LinesFromTheLinkThreadArriveAndAReplacedWindowLetsGo)
{
    LinkTrace trace;
    auto first = std::make_unique<TfrmDebug>();
    first->Attach(trace);
    TfrmDebug second;
    second.Attach(trace);
    first.reset();  // must not detach the window that replaced it

    std::thread link([&] {
        for (int i = 0; i < 10; ++i)
            trace.Exchange("Resposta:(0)");
    });
    link.join();
    EXPECT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return Lines(second.Memo1).size() == 10;
    }));
}

// The link adds its lines one by one; a shown list takes those of a frame in
// one insertion, in order, keeping its newest lines, and a hidden one takes
// none until someone reads it.
TEST(TfrmDebug, AListTakesTheLinesOfAFrameInOneInsertionAndAHiddenOneNone)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        LinkTrace trace;
        TfrmDebug window;
        window.Attach(trace);
        window.setVisible(shown);
        QCoreApplication::processEvents();
        // Counted on the list as it stands, without putting in what it holds back.
        QTextDocument& document = *static_cast<QPlainTextEdit*>(window.Memo1)->document();
        int insercoes = 0;
        QObject::connect(&document, &QTextDocument::contentsChange, [&] { ++insercoes; });

        const int linhas = TfrmDebug::kLinhasMaximas + 300;
        QStringList esperadas;
        for (int i = 0; i < linhas; ++i) {
            const QString linha = QString("Resposta:(%1)").arg(i, 6, 10, QChar('0'));
            trace.Exchange(linha.toStdString());
            if (i >= linhas - TfrmDebug::kLinhasMaximas)
                esperadas << linha;
        }
        EXPECT_EQ(insercoes, 0) << "nothing laid out line by line";
        if (shown) {
            EXPECT_TRUE(testing_support::waitFor([&] {
                QCoreApplication::processEvents();
                return document.lastBlock().text() == esperadas.back();
            })) << "the frame's lines arrive by themselves";
            // The insertion and the removal of the oldest lines.
            EXPECT_LE(insercoes, 3);
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(insercoes, 0);
        }
        EXPECT_EQ(Lines(window.Memo1), esperadas);
    }
}

// A shown list takes the lines of a frame when the frame ends, however fast
// the link added them: each check waits, with a bound, until the list holds
// the last line added, then looks at where the list stands. The lines are
// long enough to wrap, as a long exchange does.
TEST(TfrmDebug, BothListsFollowNewLinesUnlessScrolledBack)
{
    platform::ManualClock clock;
    LinkTrace trace(clock);
    TfrmDebug window;
    window.Attach(trace);
    const auto chegou = [](dvq::ui::ListaDeLinhas* lista, const QString& ultima) {
        // Read as the list stands, without putting in what it holds back.
        const QPlainTextEdit* memo = lista;
        return testing_support::waitFor([&] {
            QCoreApplication::processEvents();
            return memo->document()->lastBlock().text().endsWith(ultima);
        });
    };
    const auto bottom = [](const QPlainTextEdit* memo) {
        QCoreApplication::processEvents();
        const QScrollBar* bar = memo->verticalScrollBar();
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    };
    const std::string longa(300, 'S');
    // Exchange lines come also while the window is hidden.
    for (int i = 0; i < 100; ++i)
        trace.Exchange("Comando :(&V)");
    QCoreApplication::processEvents();
    window.show();
    ASSERT_TRUE(chegou(window.Memo1, "Comando :(&V)"));
    EXPECT_TRUE(bottom(window.Memo1)) << "shown at its newest line";

    // Someone reading an earlier line keeps it in view while the list grows.
    window.Memo1->verticalScrollBar()->setValue(0);
    for (int i = 0; i < 50; ++i)
        trace.Exchange("Resposta:(" + longa + std::to_string(i) + ")");
    ASSERT_TRUE(chegou(window.Memo1, "49)"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Memo1->verticalScrollBar()->value(), 0);

    // A click leaves the text cursor on an earlier line; scrolled back down,
    // the list follows again, through more lines than it keeps.
    window.Memo1->moveCursor(QTextCursor::Start);
    window.Memo1->verticalScrollBar()->setValue(window.Memo1->verticalScrollBar()->maximum());
    const int linhas = TfrmDebug::kLinhasMaximas + 200;
    for (int i = 0; i < linhas; ++i) {
        trace.Exchange("Comando :(&S" + longa + std::to_string(i) + ")");
        trace.Method("Write " + longa + std::to_string(i));
        if (i % 500 == 0)
            QCoreApplication::processEvents();
    }
    const QString ultima = QString::number(linhas - 1);
    ASSERT_TRUE(chegou(window.Memo1, ultima + ")"));
    ASSERT_TRUE(chegou(window.Memo5, ultima));
    EXPECT_TRUE(bottom(window.Memo1));
    EXPECT_TRUE(bottom(window.Memo5));

    // Scrolled back in a full list, the line stays in view too.
    window.Memo1->verticalScrollBar()->setValue(0);
    trace.Exchange("Resposta:(4)");
    ASSERT_TRUE(chegou(window.Memo1, "Resposta:(4)"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Memo1->verticalScrollBar()->value(), 0);
}

}  // namespace
