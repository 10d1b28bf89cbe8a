/*
 * Tests AdicionaLinha, which writes the ";"-separated fields of a line into the row that GridTag
 * points at, moves the tag on and makes the row current. The fixture builds a 400×200 grid with
 * three titled columns and clears it. It also counts how many rows fit, so the growth and scroll
 * checks can be stated in rows rather than pixels.
 */
#include "grid_lines.h"

#include "pages/page_parts.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <memory>

namespace dvq::ui {
namespace {

class GridLinesTest : public ::testing::Test {
protected:
    GridLinesTest() : grade(NovaGrade(nullptr, "grade"))
    {
        grade->resize(400, 200);
        Titulos(*grade, {"A", "B", "C"});
        LimpaGrade(*grade);
        // The rows that fit in the grid's height at the height of row 1.
        visiveis = grade->height() / grade->rowHeight(1);
    }

    std::unique_ptr<platform::vcl::TStringGrid> grade;
    int visiveis = 0;
};

TEST_F(GridLinesTest, FieldsGoToTheTagsRowAndTheTagAdvances)
{
    struct Caso {
        const char* linha;
        const char* a;
        const char* b;
        const char* c;
    } casos[] = {
        {"1;2;3;", "1", "2", "3"},
        {"1;2;3", "1", "2", ""},              // the text after the last ";" is dropped
        {"1;;3;", "1", "antes", "3"},         // an empty field leaves its cell
        {"1;2;3;4;5;", "1", "2", "3"},        // fields past the columns are left out
        {"", "antes", "antes", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha);
        LimpaGrade(*grade);
        // The first two cells are filled with "antes" so that each case shows which cells a line
        // overwrites and which it leaves alone.
        grade->SetCell(0, 1, "antes");
        grade->SetCell(1, 1, "antes");
        AdicionaLinha(caso.linha, *grade);
        EXPECT_EQ(grade->Cells(0, 1), caso.a);
        EXPECT_EQ(grade->Cells(1, 1), caso.b);
        EXPECT_EQ(grade->Cells(2, 1), caso.c);
        // After LimpaGrade the tag points at row 1, so one line always leaves it at 2, even for an
        // empty line.
        EXPECT_EQ(GridTag(*grade), 2);
        EXPECT_EQ(grade->currentRow(), 1);
    }
}

TEST_F(GridLinesTest, TheGridGrowsAndScrollsWithItsRows)
{
    ASSERT_GT(visiveis, 3);
    grade->SetRowCount(2);
    // A grid set to two rows grows to visiveis - 1 on its first line.
    AdicionaLinha("1;", *grade);
    EXPECT_EQ(grade->RowCount(), visiveis - 1) << "a short grid first gets the rows that fit";
    for (int n = 2; n <= 3 * visiveis; ++n)
        AdicionaLinha(QString::number(n) + ";", *grade);
    // With the title row, 3·visiveis lines need 3·visiveis + 1 rows. The tag then points at the
    // first empty row past them.
    EXPECT_EQ(grade->RowCount(), 3 * visiveis + 1) << "one row more each time the tag reaches the end";
    EXPECT_EQ(grade->Cells(0, 3 * visiveis), QString::number(3 * visiveis));
    // Scrolled so that the newest row shows (as far as the view can scroll).
    EXPECT_GT(grade->TopRow(), 2 * visiveis);
    EXPECT_LE(grade->TopRow(), 3 * visiveis);
    EXPECT_EQ(GridTag(*grade), 3 * visiveis + 1);
}

}  // namespace
}  // namespace dvq::ui
