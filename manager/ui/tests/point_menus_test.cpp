/*
 * Checks that a click on a level picture selects a point, and that the menu's mode action then
 * sends exactly one mode command for that point through the fixture's link. The identifier
 * unconfigure action records a configuration instead of a mode command.
 */
#include "pages/diagnostics_page.h"
#include "pages/wireless_page.h"

#include "main_window_fixture.h"

#include "dvq/protocol/commands.h"

#include <QMenu>

namespace dvq::ui {
namespace {

using testing::MainWindowFixture;

// A level that has the diagnostics and wireless pages of a type 6
// controller with firmware 3.2: hidden pages send nothing.
class PointMenusTest : public ::testing::Test, public MainWindowFixture {
protected:
    PointMenusTest() : MainWindowFixture(kTecnicoDebug) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Show());
        form.ApplyAccessLevel(6, 3.2);
        // popupMenu is replaced so each picture click's menu request reaches a callback. The
        // wireless callback counts the requests that the first test checks.
        form.Diagnostico().popupMenu = [](QMenu&, QPoint) {};
        form.Wireless().popupMenu = [this](QMenu&, QPoint) { ++menus; };
    }
    int menus = 0;
};

TEST_F(PointMenusTest, ALevelPictureSelectsItsPointForTheWirelessCommands)
{
    struct Case {
        const char* nome;
        const char* modo;
        const char* bico;
    };
    const Case cases[] = {
        {"LQI11", "W", "04"}, {"LQI84", "w", "23"}, {"RSSI23", "W", "0A"}, {"RSSI81", "w", "20"},
    };
    for (const Case& c : cases) {
        // Cleared per case so the size check sees only this case's command.
        link->comandos.clear();
        form.Wireless().LQI11Click(c.nome, {});
        form.Wireless().ModoWireless(c.modo);
        ASSERT_EQ(link->comandos.size(), 1u) << c.nome;
        EXPECT_EQ(link->comandos[0].first, protocol::ComandoModo(c.bico, c.modo)) << c.nome;
        EXPECT_EQ(link->comandos[0].second, 2000u) << c.nome;
    }
    // One menu request for each of the four picture clicks.
    EXPECT_EQ(menus, 4);
}

TEST_F(PointMenusTest, TheIdentifierCommandsGoToTheSelectedNozzle)
{
    form.Diagnostico().C1E1Click("LabelC3E2", {});
    form.Diagnostico().ModoIdentificador("H");
    form.Diagnostico().ModoIdentificador("I");
    // This records into configuracoes, so comandos holds only the two mode commands.
    form.Diagnostico().DesconfigurarIdentificador1Click();
    ASSERT_EQ(link->comandos.size(), 2u);
    EXPECT_EQ(link->comandos[0].first, protocol::ComandoModo("0D", "H"));
    EXPECT_EQ(link->comandos[1].first, protocol::ComandoModo("0D", "I"));
    ASSERT_EQ(link->configuracoes.size(), 1u);
    EXPECT_EQ(link->configuracoes[0], (std::vector<std::string>{"I", "03", "02", "00", "00"}));
}

}  // namespace
}  // namespace dvq::ui
