/*
 * Checks the string grid on its own, without a loader or a database: sizes, reads inside and
 * outside the bounds, copies, moves and clearing. Tests fill a grid through the subclass below and
 * read it back with getString, where an unset cell inside the size gives an empty string and a
 * position outside gives null. Columns come before rows in every call. Several tests also check
 * that text stays in place, or stays separate, when another cell or another grid changes.
 */
#include "StdStringArray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The grid is filled only by the loader; the tests reach the filling members through a subclass.
class Grid : public CStdStringArray {
public:
    using CStdStringArray::_clearBuffer;
    using CStdStringArray::_setSize;
    using CStdStringArray::_setString;
};

// Keeps the two kinds of missing text apart: an unset cell gives "", a position outside the grid
// gives "<null>". The null check is needed because a std::string can't be built from a null
// pointer.
std::string Cell(const CStdStringArray& g, int c, int r)
{
    const char* s = g.getString(c, r);
    return s ? std::string(s) : std::string("<null>");
}

TEST(StdStringArray, NewGridHasNoCells)
{
    Grid g;
    EXPECT_EQ(g.getCol(), 0);
    EXPECT_EQ(g.getRow(), 0);
    EXPECT_EQ(g.getString(0, 0), nullptr);
}

TEST(StdStringArray, SizeBoundsReads)
{
    Grid g;
    ASSERT_TRUE(g._setSize(3, 2));
    EXPECT_EQ(g.getCol(), 3);
    EXPECT_EQ(g.getRow(), 2);
    // In a grid of 3 columns and 2 rows the last cell is (2, 1), so column 3 and row 2 are the
    // first ones outside.
    struct Case {
        int col, row;
        const char* expected; // nullptr: outside the grid
    } cases[] = {
        {0, 0, ""}, {2, 1, ""}, {3, 0, nullptr}, {0, 2, nullptr}, {-1, 0, nullptr}, {0, -1, nullptr},
    };
    for (const auto& c : cases) {
        const char* s = g.getString(c.col, c.row);
        if (!c.expected)
            EXPECT_EQ(s, nullptr) << c.col << "," << c.row;
        else
            EXPECT_STREQ(s, c.expected) << c.col << "," << c.row;
    }
}

TEST(StdStringArray, SetStringOutsideSizeChangesNothing)
{
    Grid g;
    g._setSize(2, 2);
    g._setString("a", 0, 0);
    // Each coordinate must be checked by itself. In a flat row-by-row index of two columns, (2, 0)
    // would land on (0, 1), and (-1, 1) would give -1 + 2 = 1, which is (1, 0).
    g._setString("x", 2, 0);
    g._setString("x", 0, 2);
    g._setString("x", -1, 1);
    EXPECT_EQ(Cell(g, 0, 0), "a");
    EXPECT_EQ(Cell(g, 1, 0), "");
    EXPECT_EQ(Cell(g, 0, 1), "");
    EXPECT_EQ(Cell(g, 1, 1), "");
    EXPECT_EQ(g.getCol(), 2);
    EXPECT_EQ(g.getRow(), 2);
}

TEST(StdStringArray, SettingACellAgainKeepsOtherCellsPointers)
{
    Grid g;
    g._setSize(2, 1);
    g._setString("left", 0, 0);
    const char* left = g.getString(0, 0);
    for (int i = 0; i < 20000; ++i) // enough text to need several pool blocks
        g._setString(std::string(40, static_cast<char>('a' + i % 26)).c_str(), 1, 0);
    g._setString(std::string(100000, 'z').c_str(), 1, 0); // larger than a block
    // Compares addresses, not text: a caller may hold a pointer from getString while other cells
    // are set, here with 800,000 characters and then one long string.
    EXPECT_EQ(g.getString(0, 0), left);
    EXPECT_STREQ(left, "left");
    EXPECT_EQ(Cell(g, 1, 0), std::string(100000, 'z'));
}

TEST(StdStringArray, CopyKeepsCellsAndIsIndependent)
{
    Grid src;
    src._setSize(2, 3);
    src._setString("a", 0, 0);
    src._setString("b", 1, 2);
    src._setString("", 1, 1);

    Grid copy;
    // The target starts larger and with a cell of its own, so the assignment must replace its size
    // and drop its old text.
    copy._setSize(5, 5);
    copy._setString("old", 4, 4);
    static_cast<CStdStringArray&>(copy) = src;
    EXPECT_EQ(copy.getCol(), 2);
    EXPECT_EQ(copy.getRow(), 3);
    EXPECT_EQ(Cell(copy, 0, 0), "a");
    EXPECT_EQ(Cell(copy, 1, 2), "b");
    EXPECT_EQ(copy.getString(4, 4), nullptr);

    copy._setString("changed", 0, 0);
    EXPECT_EQ(Cell(src, 0, 0), "a");

    Grid constructed(src);
    // Changes the source this time; the change above was made in the copy. Neither side may see
    // the other's.
    src._setString("later", 1, 2);
    EXPECT_EQ(Cell(constructed, 1, 2), "b");
    EXPECT_EQ(Cell(constructed, 0, 0), "a");

    CStdStringArray moved(std::move(constructed));
    EXPECT_EQ(Cell(moved, 1, 2), "b");
}

TEST(StdStringArray, SetSizeDropsEveryCellClearKeepsCounts)
{
    Grid g;
    g._setSize(2, 2);
    g._setString("a", 0, 0);
    g._setString("b", 1, 1);
    g._clearBuffer();
    EXPECT_EQ(g.getCol(), 2);
    EXPECT_EQ(g.getRow(), 2);
    // The counts are kept, so a cleared cell is still inside the grid and reads as empty, not
    // null.
    EXPECT_EQ(Cell(g, 0, 0), "");
    EXPECT_EQ(Cell(g, 1, 1), "");

    g._setString("c", 1, 1);
    // Setting the same size again is no shortcut: the cells are dropped all the same.
    ASSERT_TRUE(g._setSize(2, 2));
    EXPECT_EQ(Cell(g, 1, 1), "");
}

TEST(StdStringArray, NegativeSizeIsRefusedAsEmptyGrid)
{
    Grid g;
    // Starts from a real size, so the zeros below prove that the refused call emptied the grid.
    g._setSize(1, 1);
    EXPECT_FALSE(g._setSize(-1, 4));
    EXPECT_EQ(g.getCol(), 0);
    EXPECT_EQ(g.getRow(), 0);
}

// Cells were once keyed by col + (row << 16): column 65536 of row 0 met column 0 of row 1, and row
// 65536 wrapped onto row 0. Every cell must stay its own.
TEST(StdStringArray, LargeGridsNeverAliasCells)
{
    Grid wide;
    // 65537 is the smallest width that has a column 65536.
    ASSERT_TRUE(wide._setSize(65537, 2));
    wide._setString("row0-col65536", 65536, 0);
    wide._setString("row1-col0", 0, 1);
    EXPECT_EQ(Cell(wide, 65536, 0), "row0-col65536");
    EXPECT_EQ(Cell(wide, 0, 1), "row1-col0");

    Grid tall;
    ASSERT_TRUE(tall._setSize(1, 65537));
    tall._setString("first", 0, 0);
    tall._setString("last", 0, 65536);
    EXPECT_EQ(Cell(tall, 0, 0), "first");
    EXPECT_EQ(Cell(tall, 0, 65536), "last");
}

} // namespace
