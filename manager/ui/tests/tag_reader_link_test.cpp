/*
 * Drives the tag reader link end to end, with a pseudo-terminal pair standing in for the serial
 * line and an environment variable pointing the port name at one end of it. A Python peer writes
 * frames into the other end. The first test connects through Button34 and waits, serving events,
 * until the terminal has shown the frames. It then checks the terminal text, the editor's code
 * list and the disconnect. The second test points the name at a path that does not exist and
 * expects the connect to fail with one message.
 */
#include "card_editor.h"
#include "main_window_fixture.h"
#include "pages/cards_page.h"
#include "pages/terminal_page.h"
#include "tag_reader_link.h"

#include "testing/pty_pair.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

namespace dvq::ui {
namespace {

using testing::MainWindowFixture;

// Runs the peer script with the device and each frame as single-quoted shell arguments; true only
// when the shell ran, the process exited normally and its status was 0.
bool Peer(const std::string& device, const std::vector<std::string>& frames)
{
    std::string comando = "python3 '" + testing_support::SourceDir() + "/manager/ui/tests/tag_reader_peer.py' '" + device + "'";
    for (const std::string& frame : frames)
        comando += " '" + frame + "'";
    const int rc = std::system(comando.c_str());
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

int Linhas(ListaDeLinhas& memo, const QString& texto)
{
    // Counts occurrences of texto anywhere in the memo's plain text, not whole lines, so two hits
    // on one line count as two.
    return int(memo.toPlainText().count(texto));
}

TEST(TagReaderLinkTest, FramesFromARealLineReachTheTerminalAndTheEditorAndBadCodesStop)
{
    testing_support::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    testing_support::ScopedEnv map("TRZ_COM5", pty.a());
    MainWindowFixture f;
    f.form.ComComboBox1->setCurrentText("COM5");
    f.form.Button34Click();
    ASSERT_EQ(f.form.Button34->text(), "Desconectar RXU");
    EXPECT_FALSE(f.form.ComComboBox1->isEnabled());

    // Noise, a good frame, a short one, garbage in the code, and two in one write.
    ASSERT_TRUE(Peer(pty.b(), {"zz", "(1R0123456789ABCDEF01)", "(1R0123)", "(1R0123456789ABCDEG)",
                               "(1R1111222233334444)(2R5555666677778888)", "(1X9999999999999999)"}));
    ListaDeLinhas& terminal = *f.form.Terminal().terminalPermanente;
    ASSERT_TRUE(testing_support::waitFor([&] {
        QApplication::processEvents();
        // Seven "[RXU]:" entries are the least the frames above must produce; events are served on
        // each poll so the link's calls into the window get delivered.
        return Linhas(terminal, "[RXU]:") >= 7;
    }));
    EXPECT_EQ(Linhas(terminal, "[RXU]:(1R0123456789ABCDEF01)"), 1);
    EXPECT_EQ(Linhas(terminal, "[RXU]:(1R0123)"), 1);
    EXPECT_EQ(Linhas(terminal, QString::fromUtf8("código de tag inválido")), 2);
    EXPECT_EQ(Linhas(terminal, "(1X"), 0) << "a frame without R is not one";

    TForm3& editor = f.form.Cartoes().Editor();
    QStringList codigos;
    for (int i = 0; i < editor.ComboBox2->count(); ++i)
        codigos << editor.ComboBox2->itemText(i);
    // The good frame gives its first 16 code characters, then both codes of the double write
    // follow in arrival order; the rejected frames add nothing.
    EXPECT_EQ(codigos, (QStringList{"0123456789ABCDEF", "1111222233334444", "5555666677778888"}));
    // A tag is a card read that is never confirmed to the controller.
    EXPECT_TRUE(f.link == nullptr || f.link->comandos.empty());

    f.form.Button34Click();
    EXPECT_EQ(f.form.Button34->text(), "Conectar RXU");
    EXPECT_TRUE(f.form.ComComboBox1->isEnabled());
}

TEST(TagReaderLinkTest, APortThatCannotOpenIsSaidAndTheCaptionStays)
{
    testing_support::TempDir dir;
    testing_support::ScopedEnv map("TRZ_COM6", dir.file("no-such-device"));
    MainWindowFixture f;
    f.form.ComComboBox1->setCurrentText("COM6");
    f.form.Button34Click();
    // The path is never created, so opening fails; the caption still offers to connect, and
    // exactly one message was shown.
    EXPECT_EQ(f.form.Button34->text(), "Conectar RXU");
    EXPECT_EQ(f.dialog.texts.size(), 1u);
}

}  // namespace
}  // namespace dvq::ui
