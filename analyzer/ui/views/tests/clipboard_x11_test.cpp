// The data view and the X clipboard, checked from outside with xclip: what
// a copy offers is what another program reads, and text another program
// offers is what a paste inserts. Runs under Xvfb; skips itself, saying
// why, when there is no X display or no xclip.
#include "analyzer/ui/views/trz_rec_view.h"
#include "view_surroundings.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace analyzer;

namespace {

// Generous: a loaded machine may take its time, a working one answers at once.
constexpr int kWaitMs = 30000;

bool WaitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(kWaitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class X11Clipboard : public ::testing::Test, protected ViewSurroundings {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display: the platform is " << QGuiApplication::platformName().toStdString();
        xclip_ = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        if (xclip_.isEmpty())
            GTEST_SKIP() << "xclip is not installed";
        flags.editAllowed = true;
        options.SetValue(OPTION_DATA_FORMAT, FORMAT_HEX_ASCII);
        options.SetValue(OPTION_BREAK, BREAK_NO);
        view = std::make_unique<CTrzRecView>(nullptr, doc, shared, &timers);
        view->resize(600, 200);
        view->show();
    }
    void TearDown() override
    {
        if (reader_.state() != QProcess::NotRunning) {
            reader_.kill();
            reader_.waitForFinished(kWaitMs);
        }
    }

    // What xclip reads from the clipboard as the given type; the view keeps
    // serving the clipboard while xclip asks.
    std::string ReadWithXclip(const QString& type)
    {
        reader_.start(xclip_, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                               QStringLiteral("-t"), type});
        EXPECT_TRUE(WaitFor([this] { return reader_.state() == QProcess::NotRunning; })) << "xclip did not end";
        EXPECT_EQ(reader_.exitCode(), 0) << reader_.readAllStandardError().toStdString();
        const QByteArray out = reader_.readAllStandardOutput();
        return std::string(out.constData(), static_cast<std::size_t>(out.size()));
    }

    QString xclip_;
    QProcess reader_;
    platform::mfc::ManualTimers timers;
    std::unique_ptr<CTrzRecView> view;
};

}  // namespace

TEST_F(X11Clipboard, AnotherProgramReadsWhatACopyOffers)
{
    const std::uint8_t bytes[] = {0x00, 0x41, 0x42};
    ASSERT_TRUE(doc.AddData(bytes, ATTR_SENT, 0, 0, 3));
    view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
    view->MoveCaret({0, 0}, false);
    view->MoveCaret({0, 2}, true);
    view->CopySelection();
    EXPECT_EQ(ReadWithXclip(QStringLiteral("UTF8_STRING")), "00 41 \n");
    const std::string block = ReadWithXclip(QStringLiteral("application/x-trz-CF_TRZ_HEX_DATA"));
    EXPECT_EQ(block, std::string("\x02\x00\x00\x00\x00\x41\x01\x01", 8));
}

TEST_F(X11Clipboard, APasteInsertsTextThatAnotherProgramOffers)
{
    const std::uint8_t bytes[] = {'[', ']'};
    ASSERT_TRUE(doc.AddData(bytes, 0, 0, 0, 2));
    view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
    view->MoveCaret({0, 1}, false);
    EXPECT_FALSE(view->EnablePaste()) << "a fresh X server's clipboard is empty";

    // -quiet keeps xclip in the foreground, serving the text until it is
    // ended here.
    QProcess writer;
    writer.start(xclip_, {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                          QStringLiteral("-i")});
    ASSERT_TRUE(writer.waitForStarted(kWaitMs));
    writer.write("41 42 43");
    writer.closeWriteChannel();
    const bool offered = WaitFor([] {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        return mime && mime->text() == QLatin1String("41 42 43");
    });
    EXPECT_TRUE(offered) << "the text placed by xclip never reached the clipboard";
    // Paste follows the clipboard's owner changing in another program.
    EXPECT_TRUE(WaitFor([this] { return view->EnablePaste(); }));
    if (offered) {
        view->PasteAtCaret();
        const CCommData& data = view->GetData();
        std::string stored(static_cast<std::size_t>(data.GetCount()), '\0');
        data.CopyData(0, reinterpret_cast<std::uint8_t*>(stored.data()), data.GetCount());
        EXPECT_EQ(stored, "[ABC]");
    }
    writer.kill();
    writer.waitForFinished(kWaitMs);
}
