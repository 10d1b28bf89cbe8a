/*
 * Feeds replies of each kind through the fixture's Recebe into the main window and checks what its
 * pages draw: grid cells, pictures, tooltips and labels. LiveViewTest shows the window, then
 * installs a LiveViewLink whose first callback returns the test's terminado flag and whose second
 * counts acknowledgements in confirmacoes. Fuelling, Status and Diagnostics build fixed-width
 * reply bodies. Fuelling and Diagnostics pass theirs through AdicionaCheck; Status adds its own
 * parentheses. Some tests also read the pictures' change counters to check that an unchanged reply
 * is not drawn again.
 */
#include "main_window_fixture.h"

#include "grid_lines.h"
#include "qstring_printer.h"
#include "pages/diagnostics_page.h"
#include "pages/fuellings_page.h"
#include "pages/wireless_page.h"

#include "dvq/protocol/frame.h"
#include "platform/text/cp1252.h"

#include <QCheckBox>
#include <QLabel>

namespace dvq::ui {
namespace {

using dvq::protocol::AdicionaCheck;
using D = dvq::protocol::Decodificador;

// Body of a stored fuelling: total, volume, price, price and volume codes,
// duration, nozzle, day, hour, minute, month, address, totaliser, two spare.
std::string Fuelling(std::string_view codes = "3A", std::string_view nozzle = "04", std::string_view tags = "")
{
    // The fields are joined in the listed order with no separators, so each field is found only by
    // its position. The codes and nozzle must each be two characters, or every later field shifts;
    // tags go after the spare field.
    return AdicionaCheck("001234" "000567" "2199" + std::string(codes) + "00B4" + std::string(nozzle) +
                         "14" "09" "30" "12" "0042" "0001234567" "00" + std::string(tags));
}

class LiveViewTest : public ::testing::Test {
protected:
    LiveViewTest()
    {
        f.Show();
        // Both lambdas capture this, so the link may call them only while the test object lives; f
        // is declared first, so it is built before the flags they read.
        f.form.Paineis().SetLink(LiveViewLink{[this] { return terminado; }, [this] { ++confirmacoes; }});
    }

    platform::vcl::TStringGrid& gridAb() { return *f.form.Abastecimentos().GridAb; }
    platform::vcl::TStringGrid& gridVs() { return *f.form.Abastecimentos().GridVs; }
    // Joins the nozzle, value and tag columns with "|", so an empty row reads "||".
    QString VsRow(int row) { return gridVs().Cells(0, row) + "|" + gridVs().Cells(1, row) + "|" + gridVs().Cells(2, row); }

    testing::MainWindowFixture f;
    // When true, the live view is expected to draw nothing (see
    // DrawingStopsWhenTheThreadIsEnding).
    bool terminado = false;
    // Counts each call of the link's second callback, that is, each acknowledgement sent.
    int confirmacoes = 0;
};

TEST_F(LiveViewTest, RepeatedFuellingShowsOnceAndIsAcknowledgedEachTimeWhenClearing)
{
    const std::string reply = Fuelling();
    f.Recebe(D::Abastecimento, reply);
    f.Recebe(D::Abastecimento, reply);
    // GridTag stays at 2 after the second copy, so the repeated reply added no row.
    EXPECT_EQ(GridTag(gridAb()), 2);
    EXPECT_EQ(confirmacoes, 0) << "nothing is acknowledged unless the box asks for it";

    f.form.Abastecimentos().CheckBox2->setChecked(true);
    f.Recebe(D::Abastecimento, reply);
    f.Recebe(D::Abastecimento, reply);
    EXPECT_EQ(GridTag(gridAb()), 2);
    // With CheckBox2 checked, the duplicate is still not shown again but is acknowledged each time
    // it arrives.
    EXPECT_EQ(confirmacoes, 2);

    f.Recebe(D::Abastecimento, "(0)");
    f.Recebe(D::Abastecimento, Fuelling("3A", "05"));
    EXPECT_EQ(GridTag(gridAb()), 3);
    // The "(0)" reply and a fuelling for nozzle 05 raise the count by one only, and the new
    // fuelling adds one row.
    EXPECT_EQ(confirmacoes, 3);
}

TEST_F(LiveViewTest, FuellingFieldsFollowTheDecimalCodes)
{
    const struct {
        const char* codes;
        const char* total;
        const char* volume;
        const char* price;
    } cases[] = {
        {"3A", "0012,34", "0005,67", "2,199"},
        {"2E", "0012,34", "000,567", "21,99"},
        {"1F", "001,234", "000,567", "219,9"},
        {"05", "00123,4", "00056,7", "2199"},
        {"00", "001234", "000567", "2199"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes);
        LimpaGrade(gridAb());
        // The 32 tag characters are expected to split into two 16-character columns, 6 and 7.
        const std::string reply = Fuelling(c.codes, "23", "00000000DEADBEEF1111222233334444");
        // Calls FormatAb directly instead of going through Recebe; LimpaGrade just before it
        // empties the grid, so each case writes row 1.
        f.form.Abastecimentos().FormatAb(QString::fromStdString(reply));
        EXPECT_EQ(gridAb().Cells(0, 1), "23");
        EXPECT_EQ(gridAb().Cells(1, 1), c.total);
        EXPECT_EQ(gridAb().Cells(2, 1), c.volume);
        EXPECT_EQ(gridAb().Cells(3, 1), "09:30");
        EXPECT_EQ(gridAb().Cells(4, 1), c.price);
        // The ten-digit totaliser "0001234567" gains an extra leading zero and two decimals:
        // "00012345,67".
        EXPECT_EQ(gridAb().Cells(5, 1), "00012345,67");
        EXPECT_EQ(gridAb().Cells(6, 1), "00000000DEADBEEF");
        EXPECT_EQ(gridAb().Cells(7, 1), "1111222233334444");
        EXPECT_EQ(gridAb().Cells(8, 1), "0042");
        // The last column holds the whole raw reply.
        EXPECT_EQ(gridAb().Cells(9, 1), QString::fromStdString(reply));
    }
}

TEST_F(LiveViewTest, ANoisyByteInAFuellingMovesNoOtherField)
{
    // 0xC3 0xA9 would read as one character in UTF-8, and a lone 0xC9 as a
    // broken one: either way the fields after it would move.
    for (const std::string noise : {"\xC3\xA9", "\xC9" "E"}) {
        SCOPED_TRACE(noise);
        LimpaGrade(gridAb());
        // The 14 characters plus the two noise bytes fill the 16-byte field, so byte counting puts
        // the boundary before "1111".
        const std::string reply = Fuelling("3A", "23", "00000000DEADBE" + noise + "1111222233334444");
        f.Recebe(D::Abastecimento, reply);
        EXPECT_EQ(gridAb().Cells(0, 1), "23");
        // Each byte of the field is read as one CP-1252 character and only then converted to
        // UTF-8.
        EXPECT_EQ(gridAb().Cells(6, 1), QString::fromStdString(platform::text::Cp1252ToUtf8("00000000DEADBE" + noise)));
        EXPECT_EQ(gridAb().Cells(7, 1), "1111222233334444");
        EXPECT_EQ(gridAb().Cells(8, 1), "0042");
    }
}

TEST_F(LiveViewTest, LiveViewClearsAndFillsByEntryCount)
{
    // Each entry is eight characters, a two-digit nozzle then a six-digit value shown with two
    // decimals: "04001234" becomes "04|0012,34". Tag entries are a nozzle plus 16 characters.
    f.Recebe(D::Visualizacao, "(04001234050005600600100007000020)");
    f.Recebe(D::VisualizacaoTag, "(0400000000000000000500000000DEADBEEF)");
    EXPECT_EQ(VsRow(1), "04|0012,34|NO-ID");
    EXPECT_EQ(VsRow(2), "05|0005,60|00000000DEADBEEF");
    // Nozzle 07 has no tag entry, so its tag cell stays empty.
    EXPECT_EQ(VsRow(4), "07|0000,20|");

    // The rows now show other nozzles: no tag of nozzle 04 or 05 stays beside
    // them.
    f.Recebe(D::Visualizacao, "(0500005606001000)");
    EXPECT_EQ(VsRow(1), "05|0000,56|");
    EXPECT_EQ(VsRow(2), "06|0010,00|");
    for (int row = 3; row < gridVs().RowCount(); ++row)
        EXPECT_EQ(VsRow(row), "||") << row;

    // A tag lands beside its own nozzle, whatever its place in the reply; a
    // nozzle the reply gives no tag shows none.
    f.Recebe(D::VisualizacaoTag, "(0600000000000000AA)");
    EXPECT_EQ(VsRow(1), "05|0000,56|");
    EXPECT_EQ(VsRow(2), "06|0010,00|00000000000000AA");
    // Nozzle 05's entry comes second here, yet it lands in row 1 beside nozzle 05.
    f.Recebe(D::VisualizacaoTag, "(0600000000000000BB050000000000000000)");
    EXPECT_EQ(VsRow(1), "05|0000,56|NO-ID");
    EXPECT_EQ(VsRow(2), "06|0010,00|00000000000000BB");

    // A reply of odd length, one without parentheses, and a tag one character short are each
    // ignored, leaving the rows as they were.
    for (const char* malformed : {"(0500005)", "0500005606001000", "(060000000000000AA)"}) {
        f.Recebe(D::Visualizacao, malformed);
        f.Recebe(D::VisualizacaoTag, malformed);
        EXPECT_EQ(VsRow(1), "05|0000,56|NO-ID") << malformed;
    }

    // "(0)" clears only the tags; the same reply for Visualizacao then clears the rows.
    f.Recebe(D::VisualizacaoTag, "(0)");
    EXPECT_EQ(VsRow(1), "05|0000,56|");
    f.Recebe(D::Visualizacao, "(0)");
    EXPECT_EQ(VsRow(1), "||");
}

TEST_F(LiveViewTest, DrawingStopsWhenTheThreadIsEnding)
{
    terminado = true;
    f.Recebe(D::Visualizacao, "(04001234)");
    EXPECT_EQ(VsRow(1), "||");
}

std::string Status(std::string letters, char marker = 'V')
{
    // Pads to exactly 32 letters with 'L' (free) or cuts longer strings, so the fixed trailer
    // always starts at the same place.
    letters.resize(32, 'L');
    return "(S" + letters + "0000" "6" + std::string(1, marker) + "3.2" " " "2.0" "G" "7A" ")";
}

TEST_F(LiveViewTest, StatusLettersSetPicturesAndHints)
{
    f.Recebe(D::Status, Status("ABLPEFCZ"));
    const Figura expected[] = {Figura::Abastecendo, Figura::Bloqueada, Figura::Livre, Figura::Pronta,
                               Figura::Espera,      Figura::Falha,     Figura::Concluiu};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(f.form.Abastecimentos().st[k]->Picture(), expected[k]) << k;
    EXPECT_EQ(f.form.Abastecimentos().st[0]->toolTip(), "Abastecendo..");
    EXPECT_EQ(f.form.Abastecimentos().st[4]->toolTip(), QString::fromUtf8("Aguarda liberação"));
    EXPECT_EQ(f.form.Abastecimentos().st[7]->Picture(), Figura::Falha) << "an unknown letter leaves the picture";

    // Only this all-'L' reply is drawn: the short one and the one not starting with "S" would have
    // set Bloqueada on st[0], which instead ends as Livre.
    f.Recebe(D::Status, Status("", 'v'));
    f.Recebe(D::Status, "(S" + std::string(30, 'B') + ")");
    f.Recebe(D::Status, "(X" + std::string(40, 'B') + ")");
    EXPECT_EQ(f.form.Abastecimentos().st[0]->Picture(), Figura::Livre);
}

TEST_F(LiveViewTest, IdentifierPicturesShowUnlessTheNozzleOrItsPumpFailed)
{
    // Pump 2 is given status F, which is expected to hide identifier picture 2 whatever its own
    // letter.
    f.Recebe(D::Status, Status("LLF"));
    f.Recebe(D::StatusTgx, Status("ABLFCEP", 'v'));
    EXPECT_EQ(f.form.Abastecimentos().tagSt[0]->Picture(), Figura::TagAbastecendo);
    EXPECT_TRUE(f.form.Abastecimentos().tagSt[0]->isVisibleTo(&f.form));
    EXPECT_EQ(f.form.Abastecimentos().tagSt[1]->Picture(), Figura::TagBloqueada);
    EXPECT_FALSE(f.form.Abastecimentos().tagSt[2]->isVisibleTo(&f.form)) << "its pump failed";
    EXPECT_FALSE(f.form.Abastecimentos().tagSt[3]->isVisibleTo(&f.form)) << "the identifier failed";
    EXPECT_EQ(f.form.Abastecimentos().tagSt[4]->Picture(), Figura::TagConcluiu);
    EXPECT_EQ(f.form.Abastecimentos().tagSt[5]->Picture(), Figura::TagEspera);
    EXPECT_TRUE(f.form.Abastecimentos().tagSt[6]->isVisibleTo(&f.form));

    // tagSt[0] keeps its picture, so a StatusTgx reply with marker 'V' is not drawn as identifier
    // status.
    f.Recebe(D::StatusTgx, Status("LLLL", 'V'));
    EXPECT_EQ(f.form.Abastecimentos().tagSt[0]->Picture(), Figura::TagAbastecendo);
}

std::string Diagnostics(char letter, std::string entries)
{
    // Pads to 32 entries of four characters with "N000", which draws the empty picture and label.
    while (entries.size() < 32 * 4)
        entries += "N000";
    return AdicionaCheck(std::string(1, letter) + entries);
}

TEST_F(LiveViewTest, DiagnosticsDrawOnlyWhatChanged)
{
    // Entries are "RW3A", "FG01", "rA3E", "fA0B", "!T01", "?T01"; the first letter picks the
    // picture, and the label joins the second character and the last two: "RW3A" gives "W 3A".
    const std::string pumps = Diagnostics('F', "RW3AFG01rA3EfA0B!T01?T01");
    f.Recebe(D::Diagnostico, pumps);
    const Figura expected[] = {Figura::DiagV, Figura::DiagX, Figura::WirelessOn, Figura::WirelessOff,
                               Figura::Cadeado, Figura::Interrogacao, Figura::Vazio};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(f.form.Diagnostico().C[k]->Picture(), expected[k]) << k;
    EXPECT_EQ(f.form.Diagnostico().LabelC[0]->text(), "W 3A");
    EXPECT_TRUE(f.form.Diagnostico().LabelC[6]->text().isEmpty());

    // Sums the change counters of two pictures that the next two replies leave unchanged.
    const int changes = f.form.Diagnostico().C[0]->Changes() + f.form.Diagnostico().C[6]->Changes();
    f.form.Diagnostico().LabelC[0]->setText("by hand");
    f.Recebe(D::Diagnostico, pumps);
    // The label set by hand survives, so a reply equal to the previous one is not drawn at all.
    EXPECT_EQ(f.form.Diagnostico().LabelC[0]->text(), "by hand") << "an identical reply draws nothing";

    f.Recebe(D::Diagnostico, Diagnostics('F', "RW3AFG02"));
    // A changed reply rewrites the labels but, per the counters, does not set again the pictures
    // that stay the same.
    EXPECT_EQ(f.form.Diagnostico().LabelC[0]->text(), "W 3A");
    EXPECT_EQ(f.form.Diagnostico().LabelC[1]->text(), "G 02");
    EXPECT_EQ(f.form.Diagnostico().C[0]->Changes() + f.form.Diagnostico().C[6]->Changes(), changes) << "unchanged pictures are not set again";

    // Letter 'D' addresses the sensor pictures SC instead of the pump pictures C.
    f.Recebe(D::Diagnostico, Diagnostics('D', "RS01FS02!S03?S04rS05"));
    const Figura sensors[] = {Figura::SensorV, Figura::SensorX, Figura::SensorCadeado, Figura::SensorInterrogacao};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(f.form.Diagnostico().SC[k]->Picture(), sensors[k]) << k;
    EXPECT_EQ(f.form.Diagnostico().SC[4]->Picture(), Figura::Vazio) << "sensors have no wireless state";
    EXPECT_EQ(f.form.Diagnostico().LabelC[1]->text(), "G 02") << "sensor replies leave the pumps";

    // An unknown leading letter draws nothing: C[6] stays Vazio rather than DiagV.
    f.Recebe(D::Diagnostico, AdicionaCheck("X" + std::string(128, 'R')));
    EXPECT_EQ(f.form.Diagnostico().C[6]->Picture(), Figura::Vazio);
}

TEST_F(LiveViewTest, WirelessPairsGiveLevelsOrTheEmptyPicture)
{
    std::string body = "W0000#5F0a";
    // Pads the body to 69 characters with '0'.
    body.resize(69, '0');
    f.Recebe(D::Wireless, AdicionaCheck(body));
    EXPECT_EQ(f.form.Wireless().LQI[0]->Picture(), Figura::Vazio);
    // After "W0000", each character gives one level, alternating LQI then RSSI for each index: a
    // hex digit such as 'F' or 'a' gives FiguraWifi of its value (15, 10), and a non-hex '#' gives
    // Vazio.
    EXPECT_EQ(f.form.Wireless().RSSI[0]->Picture(), FiguraWifi(5));
    EXPECT_EQ(f.form.Wireless().LQI[1]->Picture(), FiguraWifi(15));
    EXPECT_EQ(f.form.Wireless().RSSI[1]->Picture(), FiguraWifi(0));
    EXPECT_EQ(f.form.Wireless().LQI[2]->Picture(), FiguraWifi(10));

    // A body one character short leaves LQI[1] as it was.
    f.Recebe(D::Wireless, AdicionaCheck(body.substr(0, 68)));
    EXPECT_EQ(f.form.Wireless().LQI[1]->Picture(), FiguraWifi(15));
}

}  // namespace
}  // namespace dvq::ui
