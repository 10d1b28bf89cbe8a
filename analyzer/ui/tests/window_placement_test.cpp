/*
 * These tests check the window placement text of ten comma-separated integers: which strings
 * ParseWindowPlacement accepts, the order it fills the fields in, and that FormatWindowPlacement
 * writes the same text back. They also check RepairConnectionType, which turns a monitor type into
 * serial (0) when the driver flag that type needs is false.
 */
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/frame/window_placement.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

// The first two fields must be unsigned numbers that fit in 32 bits, so 4294967295 passes and -1
// fails. The rest are signed but must fit in an int, so 2147483648 fails. No spaces or empty
// fields are allowed, and the right edge must lie strictly right of the left edge.
TEST(WindowPlacementText, OnlyTenNumbersInRangeMakeAPlacement)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0,1,-1,-1,-1,-1,10,20,810,620", true},
        {"2,3,-1,-1,-8,-8,-1200,0,-400,600", true},    // a second screen left of the first
        {"0,1,-1,-1,-1,-1,10,20,810", false},          // nine
        {"0,1,-1,-1,-1,-1,10,20,810,620,5", false},    // eleven
        {"", false},
        {"0,1,-1,-1,-1,-1,10,20,810,abc", false},
        {"0,1,-1,-1,-1,-1,10,20,810,620,", false},
        {"0,1,-1,-1,-1,-1,10,20,,620", false},
        {"0, 1,-1,-1,-1,-1,10,20,810,620", false},
        {"-1,1,-1,-1,-1,-1,10,20,810,620", false},     // flags are unsigned
        {"0,1,-1,-1,-1,-1,10,20,2147483648,620", false},
        {"4294967295,1,-1,-1,-1,-1,10,20,810,620", true},
        {"0,1,-1,-1,-1,-1,810,20,10,620", false},      // right of its left edge
        {"0,1,-1,-1,-1,-1,10,20,10,620", false},       // no width
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWindowPlacement(c.text).has_value(), c.valid) << '"' << c.text << '"';
}

TEST(WindowPlacementText, FieldsComeInTheirOrderAndGoBackAlike)
{
    // The field order is flags, show command, minimized x and y, maximized x and y, then the
    // normal rectangle's left, top, right and bottom.
    const auto p = ParseWindowPlacement("2,3,-1,-2,-8,-9,10,20,810,620");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (WindowPlacement{WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED, -1, -2, -8, -9, 10, 20, 810, 620}));
    EXPECT_EQ(FormatWindowPlacement(*p), "2,3,-1,-2,-8,-9,10,20,810,620");
}

TEST(ConnectionTypeRepair, AMonitorTypeWithoutItsDriverBecomesSerial)
{
    // Type 2 stays only with trzmon, and types 3 and 4 stay only with trqmon; otherwise these
    // become 0. Types 0, 1 and 5 come back unchanged.
    const struct {
        int type;
        bool trzmon, trqmon;
        int repaired;
    } cases[] = {
        {0, false, false, 0}, {1, false, false, 1}, {2, false, false, 0}, {2, true, false, 2},
        {2, false, true, 0},  {3, false, false, 0}, {3, true, false, 0},  {3, false, true, 3},
        {4, false, false, 0}, {4, true, false, 0},  {4, false, true, 4},  {5, false, false, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RepairConnectionType(c.type, c.trzmon, c.trqmon), c.repaired)
            << "type " << c.type << " trzmon " << c.trzmon << " trqmon " << c.trqmon;
}

}  // namespace
}  // namespace analyzer
