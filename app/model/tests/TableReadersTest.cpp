/*
 * Checks the readers that turn text grids into function-code, status, alarm, signal and machine
 * tables, and the small parsers for codes, numbers and limits beside them. Row builders return an
 * acceptable row as a QStringList; a test changes cells, wraps the rows in a CMemoryGrid with the
 * table's column count, runs the reader and compares the return code and the tagReadFault. Fault
 * rows count from 1 and columns from 0, so the first cell of a table is row 1, column 0.
 * Parameterised suites hold the single-cell faults, while plain tests cover what spans rows:
 * groups, continuation marks, capacity limits and what stays in the table after a failure.
 */
#include "TableReaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace TableRows;

namespace {

// Serves texts from memory, so the tests need no language file. str12 and str16 are the markers
// the function-code reader looks for in a row's first cell; str17 and str27 are message patterns
// for FormatFault. The other fault keys need no entry, because the reader tests compare keys and
// not messages.
class FakeTexts : public IModelTexts {
public:
    // Public so that a test can add a pattern of its own or erase a marker before it calls the
    // reader.
    std::map<QString, QString> texts{
        {QStringLiteral("IDS_CReadExcelConfigure_str12"), QStringLiteral("Function code group")},
        {QStringLiteral("IDS_CReadExcelConfigure_str16"), QStringLiteral("Communication parameters")},
        {QStringLiteral("IDS_CReadExcelConfigure_str17"), QStringLiteral("Row %1, column %2: bad code")},
        {QStringLiteral("IDS_CReadExcelConfigure_str27"), QStringLiteral("Row %1: group full")},
    };
    QString LoadIniString(const QString& key) const override
    {
        // Uses find because the method is const and operator[] would insert an entry. An unknown
        // key gives an empty string, the case in which FormatFault shows the key itself.
        auto it = texts.find(key);
        return it == texts.end() ? QString() : it->second;
    }
};

// Builds a 12-cell row that the reader accepts under a header of the same group. The arguments are
// not in cell order: details comes second here but is the last cell, column 11, and scale goes to
// column 5. Cells without an argument are changed through With.
QStringList Param(const QString& code, const QString& details = QStringLiteral("0~10"),
                  const QString& minV = QStringLiteral("0"), const QString& maxV = QStringLiteral("10"),
                  const QString& scale = QStringLiteral("1"), const QString& show = QStringLiteral("1"))
{
    //       eth     com    code  name             default  scale  write  show  min   max   unit  details
    return {"256", "256", code, "Parameter", "0", scale, "0", show, minV, maxV, "Hz", details};
}

QStringList Header(const QString& code, const QString& name = QStringLiteral("Basic"))
{
    // The first cell must match the str12 text in FakeTexts, or the reader would not see a group
    // header. The fourth cell is the name the reader falls back to when the third is empty, so
    // leaving it empty lets the "no name" case fail.
    return {"Function code group", code, name, ""};
}

// ---- helpers ----

TEST(ParseCodeText, OneDecimalFormEverywhere)
{
    // An accepted code packs the group into the high 16 bits and the number into the low ones:
    // P01.05 is 1 * 65536 + 5 = 0x10005, and P99.99 is 0x63 in both halves. P0.00 gives 0, so zero
    // is a valid result and a caller must test for -1.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"P01.05", 0x10005}, {"p3.05", 0x30005}, {" P99.99 ", 0x630063}, {"P0.00", 0}, {"P1A.05", -1}, {"P100.01", -1},
        {"P01.100", -1},     {"P01", -1},        {"01.05", -1},          {"", -1},     {"P01.", -1},   {"P.05", -1},
        {"P01.05x", -1},     {"NULL", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCodeText(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(ParseGroupCode, DecimalZeroToNinetyNine)
{
    // Both parts of the range check matter: P99 passes and P100 fails. The letter in P0A fails
    // because groups are decimal, while P05.00 gives 5, as what follows the dot does not count for
    // the group.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"P00", 0}, {"P7", 7}, {"p99", 99}, {"P0A", -1}, {"P100", -1}, {"P05.00", 5}, {"05", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseGroupCode(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(ParseOptionNumber, NumberBeforeEitherColon)
{
    EXPECT_EQ(ParseOptionNumber(QStringLiteral("12:On")), 12);
    // The escape is the full-width colon used in Chinese text; written this way, it does not
    // depend on the encoding of the source file.
    EXPECT_EQ(ParseOptionNumber(QStringLiteral("3\uFF1AAuto")), 3);
    // Nothing before the colon, or anything but a number there, gives -1 and not 0, because 0 is a
    // usable option number, as in "0:Off".
    EXPECT_EQ(ParseOptionNumber(QStringLiteral(":x")), -1);
    EXPECT_EQ(ParseOptionNumber(QStringLiteral("a1:x")), -1);
    EXPECT_EQ(ParseOptionNumber(QStringLiteral("no colon")), -1);
    EXPECT_EQ(ParseOptionNumber(QString()), -1);
}

TEST(CellToInt, LikeTheCRunTime)
{
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit. Text without a number gives 0, so the result alone cannot tell a "NULL" cell from a
    // real 0.
    EXPECT_EQ(CellToInt(QStringLiteral("  -42abc")), -42);
    EXPECT_EQ(CellToInt(QStringLiteral("NULL")), 0);
    EXPECT_EQ(CellToInt(QStringLiteral("+7")), 7);
    // Numbers too large for 32 bits stop at the nearest limit instead of wrapping round to an
    // unrelated value.
    EXPECT_EQ(CellToInt(QStringLiteral("99999999999")), 2147483647);
    // Written as a difference because 2147483648 does not fit a 32-bit int, so the plain negated
    // literal would have a wider type.
    EXPECT_EQ(CellToInt(QStringLiteral("-99999999999")), -2147483647 - 1);
}

TEST(ParseLimit, ScaleMagnitudeAndRounding)
{
    // The return code is 0 for an accepted limit, 1 for a bad parameter reference and 2 for a
    // number out of range. A reference yields the packed code and ignores the scale; a number is
    // multiplied by the magnitude of the scale and must end up in -32768 to 65535. So 655.35 at
    // scale 100 gives 65535 and passes, while 655.36 gives 65536 and is refused. Scale 1 cuts the
    // fraction off (12.7 gives 12), but scale -1 rounds it (1.5 gives 2).
    struct Case {
        const char* text;
        int scale;
        int rc;
        int isParam;
        int value;
    } cases[] = {
        {"P1A.05", 1, 1, 0, 0}, // hexadecimal group is no longer a code
        {"P3.05", 1, 0, 1, 0x30005},
        {" P01.02", 1, 0, 1, 0x10002},
        {"P 01 .02", 1, 0, 1, 0x10002}, // blanks and tabs removed
        {"-3276.8", 10, 0, 0, -32768},
        {"10.5", -10, 0, 0, 105}, // signed value: |scale|
        {"0.29", 100, 0, 0, 29},  // rounded, not truncated
        {"-0.29", -100, 0, 0, -29},
        {"655.35", 100, 0, 0, 65535},
        {"655.36", 100, 2, 0, 0},
        {"-3276.9", 10, 2, 0, 0},
        {"12", 1, 0, 0, 12},
        {"12.7", 1, 0, 0, 12}, // scale 1: the whole number the text begins with
        {"-0.5", 1, 0, 0, 0},
        {"65535.9", 1, 0, 0, 65535},
        {"65536", 1, 2, 0, 0},
        {"1.5", -1, 0, 0, 2}, // scale -1 is a signed value read as a fraction
        {"", 1, 0, 0, 0},
        {"Px.1", 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Zeroed for each case, so that a value left by the case before cannot make this one pass.
        tagFunCodeLimit lim{};
        EXPECT_EQ(ParseLimit(QString::fromLatin1(c.text), static_cast<int16_t>(c.scale), &lim), c.rc) << c.text;
        // The fields are compared for accepted limits alone; after a refusal their content is not
        // part of what is checked.
        if (c.rc == 0) {
            EXPECT_EQ(lim.isParam, c.isParam) << c.text;
            EXPECT_EQ(lim.value, c.value) << c.text;
        }
    }
}

TEST(FormatFault, FillsPlaceholdersInOrderAndNeverTrustsTheText)
{
    FakeTexts t;
    // With the fourth member left out, the fault carries both row and column. The next check
    // passes tagReadFault::Row, so the column is not shown even though the member exists.
    EXPECT_EQ(FormatFault({QStringLiteral("IDS_CReadExcelConfigure_str17"), 3, 2}, t),
              QStringLiteral("Row 3, column 2: bad code"));
    EXPECT_EQ(FormatFault({QStringLiteral("IDS_CReadExcelConfigure_str27"), 4, 0, tagReadFault::Row}, t),
              QStringLiteral("Row 4: group full"));
    // A pattern without %1 and %2 must not swallow the position: the numbers are added in brackets
    // and %3 stays as it is. Chained QString::arg calls would fill %3 with the row, since arg
    // replaces the lowest marker it finds.
    t.texts[QStringLiteral("K")] = QStringLiteral("%3 bad");
    EXPECT_EQ(FormatFault({QStringLiteral("K"), 1, 2}, t), QStringLiteral("%3 bad (1, 2)"));
    // The markers are matched by number and not by their place in the text, so a translation may
    // name the column before the row.
    t.texts[QStringLiteral("K")] = QStringLiteral("column %2, row %1");
    EXPECT_EQ(FormatFault({QStringLiteral("K"), 1, 2}, t), QStringLiteral("column 2, row 1"));
    // A missing text shows the key.
    EXPECT_EQ(FormatFault({QStringLiteral("IDS_X"), 0, 0, tagReadFault::None}, t), QStringLiteral("IDS_X"));
}

// ---- FUNCODE ----

struct FunCodeCase {
    const char* what;
    std::vector<QStringList> rows;
    // With nullptr the test expects success and returns before it looks at row and col, which are
    // then just filled with 0.
    const char* key; // expected fault key, or nullptr for success
    int row;
    int col;
};

// googletest finds this through the namespace of the type, so it must stay beside FunCodeCase. It
// makes a failure print the case's description; without it the parameter would be dumped as bytes.
void PrintTo(const FunCodeCase& c, std::ostream* os) { *os << c.what; }

// Adds nothing of its own: TEST_P needs a fixture type that carries the parameter, and the suite
// name is taken from it.
class FunCodeFaults : public ::testing::TestWithParam<FunCodeCase> {};

TEST_P(FunCodeFaults, NamesKeyRowAndColumn)
{
    const FunCodeCase& c = GetParam();
    FakeTexts texts;
    CFunCodeData data;
    tagReadFault fault;
    // 12 is the number of columns in the grid. Rows such as Header's give fewer cells, and the
    // reader must cope with the cells they leave out.
    const int rc = ReadFunCodeTable(CMemoryGrid(c.rows, 12), data, texts, &fault);
    if (!c.key) {
        EXPECT_EQ(rc, 0) << fault.key.toStdString();
        return;
    }
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(fault.key, QString::fromLatin1(c.key));
    EXPECT_EQ(fault.row, c.row);
    EXPECT_EQ(fault.col, c.col);
}

// Takes the row by value, so the caller's row stays unchanged and can be used for the next case.
QStringList With(QStringList row, int col, const QString& v)
{
    // Pads with empty cells until the column exists; otherwise indexing a short row would be out
    // of range. With({"/"}, 11, v) thus gives 12 cells, the mark first and v last.
    while (row.size() <= col)
        row.append(QString());
    row[col] = v;
    return row;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FunCodeFaults,
    ::testing::Values(
        FunCodeCase{"good", {Header("P01"), Param("P01.00"), Param("P01.01")}, nullptr, 0, 0},
        FunCodeCase{"header without P", {Header("01")}, "IDS_CReadExcelConfigure_str13", 1, 1},
        FunCodeCase{"header hex group", {Header("P0A")}, "IDS_CReadExcelConfigure_str14", 1, 1},
        FunCodeCase{"header group 100", {Header("P100")}, "IDS_CReadExcelConfigure_str14", 1, 1},
        FunCodeCase{"header no name", {Header("P01", "")}, "IDS_CReadExcelConfigure_str15", 1, 2},
        FunCodeCase{"code without dot", {Header("P01"), Param("P0105")}, "IDS_CReadExcelConfigure_str17", 2, 2},
        FunCodeCase{"code of another group", {Header("P02"), Param("P01.05")}, "IDS_CReadExcelConfigure_str17", 2, 2},
        FunCodeCase{"code hex", {Header("P01"), Param("P0A.05")}, "IDS_CReadExcelConfigure_str17", 2, 2},
        FunCodeCase{
            "extra accepts any group", {Header("P02"), {"Communication parameters"}, Param("P01.05")}, nullptr, 0, 0},
        FunCodeCase{"no name", {Header("P01"), With(Param("P01.00"), 3, "")}, "IDS_CReadExcelConfigure_str18", 2, 3},
        FunCodeCase{
            "scale 0", {Header("P01"), Param("P01.00", "x", "0", "1", "0")}, "IDS_CReadExcelConfigure_str19", 2, 5},
        FunCodeCase{
            "write level 3", {Header("P01"), With(Param("P01.00"), 6, "3")}, "IDS_CReadExcelConfigure_str20", 2, 6},
        FunCodeCase{
            "show level 4", {Header("P01"), With(Param("P01.00"), 7, "4")}, "IDS_CReadExcelConfigure_str21", 2, 7},
        FunCodeCase{"bad min reference",
                    {Header("P01"), Param("P01.00", "x", "P1A.00")},
                    "IDS_CReadExcelConfigure_str22",
                    2,
                    8},
        FunCodeCase{
            "min out of range", {Header("P01"), Param("P01.00", "x", "-40000")}, "IDS_CReadExcelConfigure_str23", 2, 8},
        FunCodeCase{"bad max reference",
                    {Header("P01"), Param("P01.00", "x", "0", "P1.")},
                    "IDS_CReadExcelConfigure_str24",
                    2,
                    9},
        FunCodeCase{"max out of range",
                    {Header("P01"), Param("P01.00", "x", "0", "70000")},
                    "IDS_CReadExcelConfigure_str25",
                    2,
                    9},
        FunCodeCase{"no details", {Header("P01"), Param("P01.00", "")}, "IDS_CReadExcelConfigure_str26", 2, 11},
        FunCodeCase{"default beyond 16 bits",
                    {Header("P01"), With(Param("P01.00"), 4, "70000")},
                    "IDS_CReadExcelConfigure_str33",
                    2,
                    4},
        FunCodeCase{"scaled default beyond 16 bits",
                    {Header("P01"), With(Param("P01.00", "x", "0", "1", "100"), 4, "700.00")},
                    "IDS_CReadExcelConfigure_str33",
                    2,
                    4},
        FunCodeCase{"negative default",
                    {Header("P01"), With(Param("P01.00", "x", "0", "1", "-1"), 4, "-32768")},
                    nullptr,
                    0,
                    0},
        FunCodeCase{"empty continuation",
                    {Header("P01"), Param("P01.00", "0:a", "0", "1", "1", "0"), {"/"}},
                    "IDS_CReadExcelConfigure_str26",
                    3,
                    11}));

TEST(FunCodeTable, GroupFullIsReportedWithTheRowAlone)
{
    FakeTexts texts;
    // One header and 101 parameters, one more than a group holds. The codes run from P01.00 to
    // P01.99 and the last is P01.00 again, as i % 100 keeps two digits; a three-digit number would
    // fail as a bad code before the group could be full.
    std::vector<QStringList> rows{Header("P01")};
    for (int i = 0; i < 101; ++i)
        rows.push_back(Param(QStringLiteral("P01.%1").arg(i % 100, 2, 10, QLatin1Char('0'))));
    CFunCodeData data;
    tagReadFault fault;
    EXPECT_EQ(ReadFunCodeTable(CMemoryGrid(rows, 12), data, texts, &fault), -1);
    EXPECT_EQ(fault.key, QStringLiteral("IDS_CReadExcelConfigure_str27"));
    // The header is row 1, so the 101st parameter stands in row 102. The 100 before it stay in the
    // group.
    EXPECT_EQ(fault.row, 102);
    EXPECT_EQ(fault.args, tagReadFault::Row);
    EXPECT_EQ(data.GetGroup(1)->count, 100);
}

TEST(FunCodeTable, FieldsLimitsAndExtraGroup)
{
    FakeTexts texts;
    // The Ethernet and serial addresses differ in the P02 rows, so that swapped columns would
    // show. The marker cells carry more text than the marker itself, which shows that a row is
    // recognised without an exact match.
    std::vector<QStringList> rows = {
        {"Function code group P02", "P02", "", "Motor"},
        {"512", "513", "P02.00", "Rated power", "7.5", "-10", "1", "1", " -10.5", " P02.01", "kW", "0.1~1000.0"},
        {"514", "515", "P02.01", "Rated voltage", "380", "1", "2", "3", "0", "480", "V", "x"},
        {"Communication parameters: registers"},
        {"8192", "8192", "P00.00", "Control word", "0", "1", "0", "2", "0", "65535", "", "x"},
    };
    CFunCodeData data;
    tagReadFault fault;
    ASSERT_EQ(ReadFunCodeTable(CMemoryGrid(rows, 12), data, texts, &fault), 0) << fault.key.toStdString();
    const CFunCodeGroup* g = data.GetGroup(2);
    EXPECT_EQ(g->name, QStringLiteral("Motor")); // column 3 when column 2 is empty
    ASSERT_EQ(g->count, 2);
    const tagFunCodeParam* p = g->GetParam(0);
    EXPECT_EQ(p->ethAddr, 512);
    EXPECT_EQ(p->comAddr, 513);
    // Holds the number inside the group and not the packed code, which for P02.00 would be
    // 0x20000.
    EXPECT_EQ(p->funCode, 0);
    EXPECT_EQ(p->scale, -10);
    // The text is kept without its leading blank, beside the parsed limit: -10.5 times the
    // magnitude of the scale -10 gives -105. The maximum is a reference, so its value is the
    // packed code 0x20001 with no scaling.
    EXPECT_EQ(p->minVal, QStringLiteral("-10.5"));
    EXPECT_EQ(p->maxVal, QStringLiteral("P02.01"));
    EXPECT_EQ(p->minLimit.isParam, 0);
    EXPECT_EQ(p->minLimit.value, -105);
    EXPECT_EQ(p->maxLimit.isParam, 1);
    EXPECT_EQ(p->maxLimit.value, 0x20001);
    EXPECT_EQ(p->unit, QStringLiteral("kW"));
    const tagFunCodeParam* hidden = g->GetParam(1);
    EXPECT_EQ(hidden->showLevel, 3);
    // No column holds this value: the reader derives it. This row, with write level 2 and show
    // level 3, must come out as 2.
    EXPECT_EQ(hidden->noRead, 2);
    EXPECT_EQ(hidden->writeLevel, 2);
    // The whole marker cell becomes the group's name, not just the part that matched.
    EXPECT_EQ(data.extraGroup.name, QStringLiteral("Communication parameters: registers"));
    ASSERT_EQ(data.extraGroup.count, 1);
    EXPECT_EQ(data.extraGroup.GetParam(0)->comAddr, 8192);
    // There is one slot for each group P00 to P99, whether or not the table fills it, so a group
    // can be looked up by its number.
    EXPECT_EQ(data.groups.size(), 100u);
}

TEST(FunCodeTable, RepeatedHeaderAppendsAndKeepsLimitsWithTheirParameter)
{
    FakeTexts texts;
    CFunCodeData data;
    tagReadFault fault;
    // P01 is left for P02 and then opened again. The limits 1, 2, 3 and 4 are all different, so
    // limits or options attached to the wrong parameter would be seen.
    std::vector<QStringList> rows{Header("P01"),   Param("P01.00", "a", "1", "2"), Header("P02"),
                                  Param("P02.00"), Header("P01", "Again"),         Param("P01.01", "b", "3", "4")};
    ASSERT_EQ(ReadFunCodeTable(CMemoryGrid(rows, 12), data, texts, &fault), 0);
    const CFunCodeGroup* g = data.GetGroup(1);
    ASSERT_EQ(g->count, 2);
    // The later header renames the group but does not empty it; both parameters remain.
    EXPECT_EQ(g->name, QStringLiteral("Again"));
    EXPECT_EQ(g->GetParam(0)->minLimit.value, 1);
    EXPECT_EQ(g->GetParam(0)->maxLimit.value, 2);
    EXPECT_EQ(g->GetParam(1)->minLimit.value, 3);
    EXPECT_EQ(g->GetParam(1)->maxLimit.value, 4);
    EXPECT_EQ(g->GetOptionList(0)->text, QStringLiteral("a"));
    EXPECT_EQ(g->GetOptionList(1)->text, QStringLiteral("b"));
}

TEST(FunCodeTable, ExtraModeLastsToTheEndOfTheTable)
{
    FakeTexts texts;
    CFunCodeData data;
    tagReadFault fault;
    // After the "Communication parameters" row a normal header still names its group, but
    // parameters no longer go there. P05.01 under P03 therefore lands in the extra group, which
    // ends with two entries while P03 has none.
    std::vector<QStringList> rows{Header("P01"),   Param("P01.00"), {"Communication parameters"},
                                  Param("P00.00"), Header("P03"),   Param("P05.01")};
    ASSERT_EQ(ReadFunCodeTable(CMemoryGrid(rows, 12), data, texts, &fault), 0) << fault.key.toStdString();
    EXPECT_EQ(data.extraGroup.count, 2);
    EXPECT_EQ(data.GetGroup(3)->count, 0);
    EXPECT_EQ(data.GetGroup(3)->name, QStringLiteral("Basic"));
}

TEST(FunCodeTable, RowsBeforeAFaultStay)
{
    FakeTexts texts;
    CFunCodeData data;
    tagReadFault fault;
    // The last row belongs to another group and fails the read, but the two rows before it are
    // already stored. A caller that wants all or nothing must discard the data when the result is
    // -1.
    std::vector<QStringList> rows{Header("P01"), Param("P01.00"), Param("P01.01"), Param("P03.02")};
    EXPECT_EQ(ReadFunCodeTable(CMemoryGrid(rows, 12), data, texts, &fault), -1);
    EXPECT_EQ(data.GetGroup(1)->count, 2);
}

TEST(FunCodeTable, MissingMarkerTextFailsInsteadOfMatchingEveryRow)
{
    FakeTexts texts;
    // An unknown key yields an empty text, and every string begins with the empty string, so a
    // plain comparison would take each row for a header. The reader must stop before the first
    // row, and the fault has no position because no cell is at fault.
    texts.texts.erase(QStringLiteral("IDS_CReadExcelConfigure_str12"));
    CFunCodeData data;
    tagReadFault fault;
    EXPECT_EQ(ReadFunCodeTable(CMemoryGrid({Header("P01"), Param("P01.00")}, 12), data, texts, &fault), -1);
    EXPECT_EQ(fault.key, QStringLiteral("IDS_CReadExcelConfigure_str30"));
    EXPECT_EQ(fault.args, tagReadFault::None);
    EXPECT_EQ(data.GetGroup(1)->count, 0);
}

struct OptionCase {
    const char* what;
    // Goes to the show cell, which decides how option lines are read: with "0" a line needs a
    // number before its colon, with "1" lines without one are kept as well.
    QString show;
    std::vector<QString> cells; // column 11 of the row, then of continuation rows
    std::vector<std::pair<QString, int>> options;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

class FunCodeOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(FunCodeOptions, SplitNumberAndContinue)
{
    const OptionCase& c = GetParam();
    // The first cell belongs to the parameter itself; the others become rows with "/" in column 0
    // and their text in column 11.
    std::vector<QStringList> rows{Header("P01"), Param("P01.00", c.cells[0], "0", "9", "1", c.show)};
    for (size_t i = 1; i < c.cells.size(); ++i)
        rows.push_back(With({"/"}, 11, c.cells[i]));
    // A further parameter after the continuation rows shows that the reader resumes at the right
    // row. If a continuation were read twice or a row skipped, the count would not be 2.
    rows.push_back(Param("P01.01"));
    FakeTexts texts;
    CFunCodeData data;
    tagReadFault fault;
    ASSERT_EQ(ReadFunCodeTable(CMemoryGrid(rows, 12), data, texts, &fault), 0) << fault.key.toStdString();
    const CFunCodeGroup* g = data.GetGroup(1);
    ASSERT_EQ(g->count, 2); // continuation rows are consumed
    // The count is compared before the walk, so a list with extra options at its end cannot pass
    // unnoticed.
    ASSERT_EQ(g->GetOptionCount(0), c.options.size());
    // A borrowed pointer: each option owns the one after it, so the walk is valid as long as data
    // lives.
    const tagFunCodeOption* o = g->GetOptionList(0);
    for (const auto& [text, value] : c.options) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->text, text);
        EXPECT_EQ(o->value, value);
        o = o->next.get();
    }
}

// A "/" at the end of a line is removed and the next line joined on directly, so "1:On/" and
// "continued" give "1:Oncontinued". The join also reaches across rows: "0:Of/" in one row and "f"
// in the next give "0:Off". If nothing follows the mark, the unfinished option is dropped, and the
// options before it stay.
INSTANTIATE_TEST_SUITE_P(
    Rule, FunCodeOptions,
    ::testing::Values(
        OptionCase{"continued line", "0", {"0:Off\n1:On/\ncontinued"}, {{"0:Off", 0}, {"1:Oncontinued", 1}}},
        OptionCase{"line without number skipped", "0", {"0:Off\nnote\n1:On"}, {{"0:Off", 0}, {"1:On", 1}}},
        OptionCase{"decimal kind keeps every line", "1", {"note\nmore"}, {{"note", 0}, {"more", 65535}}},
        OptionCase{"continuation row", "0", {"0:Off", "1:On\n2:Auto"}, {{"0:Off", 0}, {"1:On", 1}, {"2:Auto", 2}}},
        OptionCase{"continued into next row", "0", {"0:Of/", "f\n1:On"}, {{"0:Off", 0}, {"1:On", 1}}},
        OptionCase{"empty lines skipped, CR dropped", "0", {"0:Off\r\n\n1:On"}, {{"0:Off", 0}, {"1:On", 1}}},
        OptionCase{"dangling continuation dropped", "0", {"0:Off\n1:On/"}, {{"0:Off", 0}}}));

TEST(FunCodeTable, ExtensionCardFileNames)
{
    // The folder, the language prefix and the suffix do not matter, so a full path and a bare
    // model name both work.
    EXPECT_TRUE(IsExtensionCardFile(QStringLiteral("/p/Database/EN_XB710.kxdb")));
    EXPECT_TRUE(IsExtensionCardFile(QStringLiteral("XB560")));
    EXPECT_FALSE(IsExtensionCardFile(QStringLiteral("xb510")));
}

// ---- STATUS ----

QStringList Status(const QString& eth = QStringLiteral("12288"), const QString& com = QStringLiteral("12288"),
                   const QString& code = QStringLiteral("d-00"), const QString& name = QStringLiteral("Run state"),
                   const QString& scale = QStringLiteral("1"))
{
    // Nine cells. Column 6 ("66") is the refresh rate and the last cell the recorded flag; as it
    // is "1" by default, tests with many rows must clear it to stay below the limit on recorded
    // items.
    return {"0", eth, com, code, name, scale, "66", "11", "1"};
}

// Shared by the status, alarm and signal suites. It has no row member because those tests put the
// faulty row second, after a good one.
struct CellCase {
    const char* what;
    QStringList row;
    const char* key;
    int col;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.what; }

class StatusFaults : public ::testing::TestWithParam<CellCase> {};
TEST_P(StatusFaults, SecondRowFaultKeepsTheFirst)
{
    const CellCase& c = GetParam();
    tagStatusTable table;
    tagReadFault fault;
    ASSERT_EQ(ReadStatusTable(CMemoryGrid({Status(), c.row}, 9), table, &fault), -1);
    EXPECT_EQ(fault.key, QString::fromLatin1(c.key));
    EXPECT_EQ(fault.row, 2);
    EXPECT_EQ(fault.col, c.col);
    // The count stays 0 although the first item is already filled in, so code that goes by the
    // count sees no rows of a refused table.
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.items[0].ethAddr, 12288);
}
// Arguments before the faulty one are given plain valid values, so the checks on earlier columns
// pass and the fault names the column meant.
INSTANTIATE_TEST_SUITE_P(
    Cells, StatusFaults,
    ::testing::Values(CellCase{"eth 0", Status("0"), "IDS_CReadExcelConfigure_str28", 1},
                      CellCase{"com 0", Status("1", "0"), "IDS_CReadExcelConfigure_str29", 2},
                      CellCase{"no code", Status("1", "1", ""), "IDS_CReadExcelConfigure_str2", 3},
                      CellCase{"no name", Status("1", "1", "c", ""), "IDS_CReadExcelConfigure_str6", 4},
                      CellCase{"scale 0", Status("1", "1", "c", "n", "0"), "IDS_CReadExcelConfigure_str19", 5}));

TEST(StatusTable, RefreshClassesAndRecordedItemsMustFitTheirUse)
{
    // A refresh digit of 8 or 9 has no period; more than 118 recorded items do not fit a record.
    for (const char* rate : {"68", "86", "99", "-1"}) {
        // Both digits are tried: 68 fails by its second digit and 86 by its first. The good row
        // comes before it, so the fault must name row 2.
        QStringList row = Status();
        row[6] = QString::fromLatin1(rate);
        tagStatusTable table;
        tagReadFault fault;
        EXPECT_EQ(ReadStatusTable(CMemoryGrid({Status(), row}, 9), table, &fault), -1) << rate;
        EXPECT_EQ(fault.key, QStringLiteral("IDS_CReadExcelConfigure_str32"));
        EXPECT_EQ(fault.row, 2);
        EXPECT_EQ(fault.col, 6);
    }
    // Status() marks its row as recorded, so row 119 is the first one too many. Taking one row off
    // leaves 118, which must pass; the same table and fault are used again, so a failed read must
    // not spoil the next one.
    std::vector<QStringList> rows(119, Status());
    tagStatusTable table;
    tagReadFault fault;
    EXPECT_EQ(ReadStatusTable(CMemoryGrid(rows, 9), table, &fault), -1);
    EXPECT_EQ(fault.key, QStringLiteral("IDS_CReadExcelConfigure_str34"));
    EXPECT_EQ(fault.row, 119);
    rows.pop_back();
    EXPECT_EQ(ReadStatusTable(CMemoryGrid(rows, 9), table, &fault), 0);
}

TEST(StatusTable, FieldsAndAtMost200Rows)
{
    // Rows 100 and up are not recorded and row 1 is replaced by one that is not either. That
    // leaves 99 recorded items, so the limit of 118 cannot stop the read before the 200-row limit
    // is reached.
    std::vector<QStringList> rows(205, Status());
    // A record holds 118 recorded items: the rest of the rows are shown, not recorded.
    for (int r = 100; r < 205; ++r)
        rows[r][8] = QStringLiteral("0");
    rows[1] = {"1", "4097", "12289", "d-01", "Output frequency", "-100", "36", "21", "0"};
    tagStatusTable table;
    // Passing nullptr for the fault is allowed. The five rows beyond 200 are left out without an
    // error, unlike too many recorded items, which fail the read.
    ASSERT_EQ(ReadStatusTable(CMemoryGrid(rows, 9), table, nullptr), 0);
    EXPECT_EQ(table.count, 200);
    const tagStatusItem& it = table.items[1];
    EXPECT_EQ(it.ethAddr, 4097);
    EXPECT_EQ(it.comAddr, 12289);
    EXPECT_EQ(it.infoCode, QStringLiteral("d-01"));
    EXPECT_EQ(it.scale, -100);
    EXPECT_EQ(it.refreshRate, 36);
    EXPECT_EQ(it.taskBlock, 21);
    EXPECT_EQ(it.isSave, 0);
}

// ---- ALARM ----

class AlarmFaults : public ::testing::TestWithParam<CellCase> {};
TEST_P(AlarmFaults, NamesTheCell)
{
    const CellCase& c = GetParam();
    tagAlarmTable table;
    tagReadFault fault;
    // The first row is a complete alarm, so the "/" row has something to continue and fails by its
    // empty reason. Without it the same row would be refused for its missing number.
    ASSERT_EQ(ReadAlarmTable(CMemoryGrid({{"1", "E01", "Over current", "r", "s"}, c.row}, 5), table, &fault), -1);
    EXPECT_EQ(fault.key, QString::fromLatin1(c.key));
    EXPECT_EQ(fault.row, 2);
    EXPECT_EQ(fault.col, c.col);
}
// The alarm number is checked more strictly than CellToInt would do: that reads "2x" as 2 and
// "NULL" as 0, whereas here the whole cell must be a number above 0.
INSTANTIATE_TEST_SUITE_P(
    Cells, AlarmFaults,
    ::testing::Values(CellCase{"no code", {"2", "", "n", "r", "s"}, "IDS_CReadExcelConfigure_str2", 1},
                      CellCase{"no name", {"2", "E02", "", "r", "s"}, "IDS_CReadExcelConfigure_str3", 2},
                      CellCase{"no reason", {"2", "E02", "n", "", "s"}, "IDS_CReadExcelConfigure_str4", 3},
                      CellCase{"no solution", {"2", "E02", "n", "r", ""}, "IDS_CReadExcelConfigure_str5", 4},
                      CellCase{
                          "continuation without reason", {"/", "", "", "", "s"}, "IDS_CReadExcelConfigure_str4", 3},
                      CellCase{"number a text", {"abc", "E02", "n", "r", "s"}, "IDS_CReadExcelConfigure_str35", 0},
                      CellCase{"number with a tail", {"2x", "E02", "n", "r", "s"}, "IDS_CReadExcelConfigure_str35", 0},
                      CellCase{"number 0", {"0", "E02", "n", "r", "s"}, "IDS_CReadExcelConfigure_str35", 0},
                      CellCase{"number below 0", {"-2", "E02", "n", "r", "s"}, "IDS_CReadExcelConfigure_str35", 0},
                      CellCase{"number missing", {"NULL", "E02", "n", "r", "s"}, "IDS_CReadExcelConfigure_str35", 0},
                      CellCase{"number empty", {"", "E02", "n", "r", "s"}, "IDS_CReadExcelConfigure_str35", 0}));

// A continuation mark before any alarm continues nothing: the row has no number of its own.
TEST(AlarmTable, AContinuationBeforeAnyAlarmIsRefused)
{
    tagAlarmTable table;
    tagReadFault fault;
    // The reason and solution cells are filled, so the refusal comes from the missing alarm and
    // not from an empty cell. The valid alarm in the second row does not rescue the table.
    ASSERT_EQ(ReadAlarmTable(CMemoryGrid({{"/", "NULL", "NULL", " more", " too"}, {"1", "E", "Name", "why", "fix"}}, 5),
                             table, &fault),
              -1);
    EXPECT_EQ(fault.key, QStringLiteral("IDS_CReadExcelConfigure_str35"));
    EXPECT_EQ(fault.row, 1);
    EXPECT_EQ(fault.col, 0);
    EXPECT_EQ(table.count, 0);
}

TEST(AlarmTable, ContinuationRowsAppendAndCountAsRows)
{
    std::vector<QStringList> rows;
    // Even rows start an alarm numbered i / 2 + 1 and odd rows continue it. The limit counts rows
    // and not alarms: row 698 starts alarm 350, row 699 completes it, and the last five rows are
    // left out.
    for (int i = 0; i < 705; ++i)
        rows.push_back(i % 2 ? QStringList{"/", "", "", " more", " too"}
                             : QStringList{QString::number(i / 2 + 1), "E", "Name", "why", "fix"});
    tagAlarmTable table;
    ASSERT_EQ(ReadAlarmTable(CMemoryGrid(rows, 5), table, nullptr), 0);
    EXPECT_EQ(table.count, 350); // rows 0..699: 350 alarms of two rows each
    // The parts are joined as they stand: the blank comes from " more" itself and the reader adds
    // no separator.
    EXPECT_EQ(table.items[0].faultReason, QStringLiteral("why more"));
    EXPECT_EQ(table.items[0].solution, QStringLiteral("fix too"));
    EXPECT_EQ(table.items[349].faultNum, 350);
}

TEST(AlarmTable, NameKeepsAtMost200Characters)
{
    tagAlarmTable table;
    // A name of 250 characters is cut to 200 and the read still succeeds.
    ASSERT_EQ(ReadAlarmTable(CMemoryGrid({{"1", "E", QString(250, QLatin1Char('n')), "r", "s"}}, 5), table, nullptr),
              0);
    EXPECT_EQ(table.items[0].faultrName.size(), 200);
}

// ---- COMSIGNAL / ETHSIGNAL ----

QStringList Signal(const QString& type = QStringLiteral("0"), const QString& terms = QStringLiteral("NULL"))
{
    //  code  ctrl  name     uScale preScale unit  max     min   sigType assoc   bit  dataType terms conv detail
    return {"4097", "1", "Speed", "-10", "1", "NULL", "1000", "-1000", "0", "P00.00", "0", type, terms, "1", "d"};
}

class SignalFaults : public ::testing::TestWithParam<CellCase> {};
TEST_P(SignalFaults, NamesTheCell)
{
    const CellCase& c = GetParam();
    tagSignalTable table;
    tagReadFault fault;
    ASSERT_EQ(ReadSignalTable(CMemoryGrid({Signal(), c.row}, 15), table, &fault), -1);
    EXPECT_EQ(fault.key, QString::fromLatin1(c.key));
    EXPECT_EQ(fault.row, 2);
    EXPECT_EQ(fault.col, c.col);
    EXPECT_EQ(table.count, 0);
}
// Type 0 accepts "NULL" as terms, which is why the cases about terms use type 2. In "P01.02 Q" the
// first term is good, so the second must be checked too.
INSTANTIATE_TEST_SUITE_P(
    Cells, SignalFaults,
    ::testing::Values(CellCase{"no name", With(Signal(), 2, ""), "IDS_CReadExcelConfigure_str6", 2},
                      CellCase{"no unit", With(Signal(), 5, ""), "IDS_CReadExcelConfigure_str7", 5},
                      CellCase{"no parameter", With(Signal(), 9, ""), "IDS_CReadExcelConfigure_str8", 9},
                      CellCase{"bad parameter", With(Signal(), 9, "P1A.00"), "IDS_CReadExcelConfigure_str8", 9},
                      CellCase{"no terms", Signal("2", ""), "IDS_CReadExcelConfigure_str9", 12},
                      CellCase{"terms without P", Signal("2", "3.5"), "IDS_CReadExcelConfigure_str10", 12},
                      CellCase{"bad term", Signal("2", "P01.02 Q"), "IDS_CReadExcelConfigure_str10", 12},
                      CellCase{"no detail", With(Signal(), 14, ""), "IDS_CReadExcelConfigure_str11", 14}));

TEST(SignalTable, TermsConstantsAndCounts)
{
    tagSignalTable table;
    // Three kinds of row: type 2 with a list of terms, type 1 with a constant, and type 0 with "1"
    // in column 8. The last is the one that typedCount counts, hence 1 out of 3.
    std::vector<QStringList> rows{Signal("2", "P02.01*0.5 P02.02"), Signal("1", "380.5"), With(Signal(), 8, "1")};
    ASSERT_EQ(ReadSignalTable(CMemoryGrid(rows, 15), table, nullptr), 0);
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.typedCount, 1);
    const tagSignalItem& a = table.items[0];
    // The unit cell holds "NULL", which is stored as "-" and accepted; an empty unit cell is a
    // fault.
    EXPECT_EQ(a.unit, QStringLiteral("-"));
    // For a scale of -10 the base is the magnitude 10, while unitScale keeps the sign.
    EXPECT_EQ(a.scaleBase, 10);
    EXPECT_EQ(a.unitScale, -10);
    EXPECT_EQ(a.termCount, 2);
    EXPECT_EQ(a.terms[0].isParam, 1);
    // In "P02.01*0.5" the part before the star becomes the packed code and the part after it the
    // factor.
    EXPECT_EQ(a.terms[0].value, 0x20001);
    EXPECT_EQ(a.termHasFactor[0], 1);
    EXPECT_FLOAT_EQ(a.termFactor[0], 0.5f);
    // A term without "*" carries no factor: a set flag would multiply it by 0.
    EXPECT_EQ(a.termHasFactor[1], 0);
    EXPECT_FLOAT_EQ(a.termFactor[1], 0.0f);
    const tagSignalItem& b = table.items[1];
    // The count is 0 for a constant although terms[0] is in use, so the count alone does not tell
    // whether that entry holds something.
    EXPECT_EQ(b.termCount, 0);
    EXPECT_EQ(b.terms[0].isParam, 0);
    float f;
    // The constant is stored as the bits of a float inside the integer field. Copying the bytes
    // gives the number back, while a normal conversion would turn the bit pattern into a huge,
    // meaningless value.
    std::memcpy(&f, &b.terms[0].value, sizeof f);
    EXPECT_FLOAT_EQ(f, 380.5f);
}

TEST(SignalTable, MoreThan64TermsRefused)
{
    // Each term is valid by itself, so the fault can come from their number alone. It uses the
    // same key as a bad term.
    QStringList terms;
    for (int i = 0; i < 65; ++i)
        terms << QStringLiteral("P01.01");
    tagSignalTable table;
    tagReadFault fault;
    EXPECT_EQ(ReadSignalTable(CMemoryGrid({Signal("2", terms.join(' '))}, 15), table, &fault), -1);
    EXPECT_EQ(fault.key, QStringLiteral("IDS_CReadExcelConfigure_str10"));
}

// ---- SDSIGNAL ----

TEST(SDSignalTable, ColumnsAndFaults)
{
    tagSDSignalTable table;
    // Neighbouring cells mostly differ, so a field read from the wrong column would show. P02.03
    // is stored as the packed code 0x20003.
    QStringList good{"1", "Bus voltage", "10", "2", "V", "1200", "0", "1", "P02.03", "5"};
    ASSERT_EQ(ReadSDSignalTable(CMemoryGrid({good}, 10), table, nullptr), 0);
    const tagSDSignalItem& it = table.items[0];
    EXPECT_EQ(it.sigCode, 1);
    EXPECT_EQ(it.unitScale, 10);
    EXPECT_EQ(it.sdColumn3, 2);
    EXPECT_EQ(it.maxVal, 1200);
    EXPECT_EQ(it.sdColumn7, 1);
    EXPECT_EQ(it.associatedPara, 0x20003);
    EXPECT_EQ(it.sdColumn9, 5);
    EXPECT_EQ(it.ConversionKind(), 2);
    EXPECT_EQ(it.RatedScale(), 5);
    EXPECT_EQ(table.typedCount, 1);

    struct {
        int col;
        const char* key;
    } cases[] = {
        {1, "IDS_CReadExcelConfigure_str6"}, {4, "IDS_CReadExcelConfigure_str7"}, {8, "IDS_CReadExcelConfigure_str8"}};
    for (const auto& c : cases) {
        // A new table for each case, so nothing from the good read above or the case before can
        // affect the result. With leaves good unchanged for the next case.
        tagSDSignalTable t;
        tagReadFault fault;
        EXPECT_EQ(ReadSDSignalTable(CMemoryGrid({good, With(good, c.col, "")}, 10), t, &fault), -1);
        EXPECT_EQ(fault.key, QString::fromLatin1(c.key));
        EXPECT_EQ(fault.row, 2);
        EXPECT_EQ(fault.col, c.col);
    }
}

// ---- MACHINE_LIST ----

TEST(MachineListTable, RowsInOrderAtMostOneHundred)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 102; ++i) {
        // Columns 1 to 14 hold their own number, so a field filled from the wrong column would
        // show at once: factoryGroup must be 6 and pswInput 14.
        QStringList r{QStringLiteral("M%1").arg(i)};
        for (int c = 1; c <= 14; ++c)
            r << QString::number(c);
        r << "zh";
        rows.push_back(r);
    }
    CMachineConfigList list;
    ASSERT_EQ(ReadMachineListTable(CMemoryGrid(rows, 16), list, nullptr), 0);
    EXPECT_EQ(list.GetRowCount(), 100);
    // The last row that is kept. Its name M99 shows that the order of the table is preserved and
    // that rows 100 and 101 are the ones left out, without an error.
    const tagMachineListItem* r = list.GetRow(99);
    EXPECT_EQ(r->machineName, QStringLiteral("M99"));
    EXPECT_EQ(r->ethAddr, 1);
    EXPECT_EQ(r->factoryGroup, 6);
    EXPECT_EQ(r->pswInput, 14);
    EXPECT_EQ(r->unsupportLan, QStringLiteral("zh"));
}

TEST(MachineListTable, NoRowsIsAFault)
{
    CMachineConfigList list;
    tagReadFault fault;
    // The grid has its 16 columns but no rows. The result must be -1, so that a caller cannot take
    // an empty list for a loaded one.
    EXPECT_EQ(ReadMachineListTable(CMemoryGrid({}, 16), list, &fault), -1);
    EXPECT_EQ(fault.key, QStringLiteral("IDS_CReadExcelConfigure_str31"));
}

} // namespace
