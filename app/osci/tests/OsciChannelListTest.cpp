// The oscilloscope's channel list: the report control on its own (rows, colours, moves, the check
// boxes by mouse and keyboard, the double-click toggles), the channel dialog against a real
// project (limits, offered rows, bit groups, OK while running, the configuration reads), the list
// bar's rows and read-outs, the channel commands, the signed and radix toggles with the drive's
// scale file, and deleting while simulated drives are acquiring.
#include "AcqTestSupport.h"
#include "DlgAddSingal.h"
#include "FunCodeData.h"
#include "ModelTexts.h"
#include "OsciDriveFiles.h"
#include "ReportCtrl.h"
#include "support/QtDialogTestSupport.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <algorithm>

using namespace acqtest;

namespace {

// Expected messages are looked up by key through ModelText instead of being spelled out, so the
// checks compare with whatever text that lookup gives.
QString Text(const char* key) { return ModelText(QString::fromLatin1(key)); }

// --- the report control on its own -----------------------------------------------------------

struct OwnerCalls : IReportCtrlOwner {
    // One ApplyChannelEdit call as it arrived. In the Report fixture row and channel have the same
    // number, so a toggle in row 1 is expected to record channel 1.
    struct Edit {
        int column, channel, choice;
    };
    std::vector<Edit> edits;
    std::vector<int> colourRows;
    // Counts OnListItemChanged calls whatever their arguments, so a box that must not react is
    // proved by the count staying at 0.
    int checkChanges = 0;
    int redraws = 0;
    void ApplyChannelEdit(int column, int channel, int choice) override { edits.push_back({column, channel, choice}); }
    void RefreshRowColour(int row) override { colourRows.push_back(row); }
    void OnListItemChanged(int, int, int) override { ++checkChanges; }
    void RedrawPlot() override { ++redraws; }
};

// Three rows and fifteen columns without a project or a list bar: OwnerCalls stands in for the bar
// and only records what the control asks of its owner.
class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.SetOwner(&owner);
        // Columns 0 to 14 include the two toggle columns, 13 and 14. The next free index is 15,
        // which the new-column test relies on.
        for (int c = 0; c < 15; ++c)
            list.InsertColumn(c, QString::number(c), 40, Qt::AlignLeft);
        for (int r = 0; r < 3; ++r) {
            // The record carries r + 10 in its upper 16 bits and the channel number in its low
            // byte, so row 2 holds 0x000C0002. The two halves differ on purpose: a move that lost
            // either one would show.
            list.InsertRow(r, QString(), static_cast<std::uint32_t>((r + 10) << 16 | r));
            list.SetItemText(r, 2, QStringLiteral("row %1").arg(r));
        }
        // Fifteen columns of 40 make 600, so a width of 700 keeps columns 13 and 14 in view for
        // the mouse tests.
        list.resize(700, 200);
        list.show();
        // The mouse and pixel tests need real geometry. A failed assertion in SetUp makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    QPoint CellCentre(int row, int column) { return list.visualRect(list.model()->index(row, column)).center(); }
    // Where the check box sits inside its cell depends on the Qt style, so the style is asked. The
    // HasCheckIndicator feature has to be set, or the style may reserve no room for the box.
    QPoint CheckBoxCentre(int row)
    {
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.rect = list.visualRect(list.model()->index(row, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
    }
    // Row numbers come out in ascending order, so the tests can compare with a plain list such as
    // {0, 2}.
    std::vector<int> Selected()
    {
        std::vector<int> out;
        for (int r = 0; r < list.GetRowCount(); ++r)
            if (list.GetRowState(r) & REPORT_ROW_SELECTED)
                out.push_back(r);
        return out;
    }

    // Declared before the list and therefore destroyed after it: the pointer handed to SetOwner
    // stays valid for the list's whole life.
    OwnerCalls owner;
    CReportCtrl list;
};

TEST_F(Report, MoveRowClampsAndReturnsTheNewIndex)
{
    // A target of -1 ends at row 0 and a target of 3 at row 2, the last one. A source row that
    // does not exist, 7 or -1, gives -1.
    struct Case {
        int from, to, result;
    } const cases[] = {{0, -1, 0}, {2, 3, 2}, {0, 0, 0}, {7, 1, -1}, {-1, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(c.result, list.MoveRow(c.from, c.to));
        // None of the cases changes the order, so the low byte of each record must still equal its
        // row.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(static_cast<std::uint32_t>(r), list.GetRowData(r) & 0xFF);
    }
}

TEST_F(Report, AMovedRowKeepsItsCellsRecordBoxSelectionAndFocus)
{
    list.SetRowCheck(0, true);
    list.SetCellBackColor(0, 1, 0x0000FF, false);
    list.SelectRowAlone(0);
    // Row 0 goes to position 2 and the two rows below it move up by one, which is why "row 1" is
    // looked for at index 0 afterwards.
    ASSERT_EQ(2, list.MoveRowDown(0, 2));
    EXPECT_EQ(QStringLiteral("row 0"), list.GetItemText(2, 2));
    EXPECT_EQ((10u << 16) | 0u, list.GetRowData(2));
    EXPECT_EQ(0x0000FFu, list.GetCellBackColor(2, 1));
    // The state is compared as a whole, not flag by flag, so an additional flag would fail the
    // test as well as a lost one.
    EXPECT_EQ(REPORT_ROW_SELECTED | REPORT_ROW_CHECKED | REPORT_ROW_FOCUSED, list.GetRowState(2));
    EXPECT_EQ(QStringLiteral("row 1"), list.GetItemText(0, 2));
    EXPECT_EQ(1, list.GetRowCount(REPORT_ROW_SELECTED | REPORT_ROW_CHECKED));
    EXPECT_EQ(2, list.GetRowCount(REPORT_ROW_UNCHECKED));
    EXPECT_EQ(3, list.GetRowCount(REPORT_ROW_ALL));
}

TEST_F(Report, DoubleClicksToggleTheSignedAndRadixColumnsOnly)
{
    // The choice reported to the owner is 0 for signed and 1 for unsigned, and for the radix 1 for
    // 16 and 0 for 10. A radix text that is not "16", such as "x", becomes "16".
    struct Case {
        int column;
        const char* before;
        const char* after;
        int choice;
    } const cases[] = {
        {13, "N", "Y", 0}, {13, "Y", "N", 1}, {14, "10", "16", 1}, {14, "16", "10", 0}, {14, "x", "16", 1}};
    // OnDblClk does nothing while no row is selected, so the row is selected before the cases run.
    list.SelectRowAlone(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.before);
        list.SetItemText(1, c.column, QString::fromLatin1(c.before));
        owner.edits.clear();
        list.OnDblClk(1, c.column);
        EXPECT_EQ(QString::fromLatin1(c.after), list.GetItemText(1, c.column));
        ASSERT_EQ(1u, owner.edits.size());
        EXPECT_EQ(c.column, owner.edits[0].column);
        EXPECT_EQ(1, owner.edits[0].channel);
        EXPECT_EQ(c.choice, owner.edits[0].choice);
    }
    // By mouse: the same, twice back to where it was.
    list.SetItemText(2, 13, QStringLiteral("N"));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, CellCentre(2, 13));
    EXPECT_EQ(QStringLiteral("Y"), list.GetItemText(2, 13));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, CellCentre(2, 13));
    EXPECT_EQ(QStringLiteral("N"), list.GetItemText(2, 13));
    EXPECT_EQ(2, owner.edits.back().channel);

    // Column 0 and no selection do nothing; the properties of another column open only through
    // the hook, and OK refreshes the row's colour.
    owner.edits.clear();
    list.OnDblClk(2, 0);
    list.clearSelection();
    // The cell is set to N first, so an unwanted toggle would be visible as Y.
    list.SetItemText(0, 13, QStringLiteral("N"));
    list.OnDblClk(0, 13);
    EXPECT_TRUE(owner.edits.empty());
    EXPECT_EQ(QStringLiteral("N"), list.GetItemText(0, 13));
    int opened = -1;
    // The hook takes the place of the properties dialog, which would otherwise wait for a user.
    // Returning true stands for OK, and the row's colour refresh and the redraw depend on that
    // answer.
    SetSignalPropertyHook([&](QWidget*, int channel) {
        opened = channel;
        return true;
    });
    list.SelectRowAlone(2);
    list.OnDblClk(2, 5);
    // The hook refers to a local variable of this test, so it is taken out before the test can
    // end.
    SetSignalPropertyHook(nullptr);
    EXPECT_EQ(2, opened);
    EXPECT_EQ(std::vector<int>{2}, owner.colourRows);
    EXPECT_EQ(1, owner.redraws);
}

TEST_F(Report, CheckBoxesChangeByMouseOnlyAndSelectTheirRowAlone)
{
    list.setFocus();
    list.SelectRowAlone(0);
    // A Qt item view normally toggles a checkable item on the space key; here the box has to stay
    // as it is and the owner must hear nothing.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_FALSE(list.GetRowCheck(0));
    EXPECT_EQ(0, owner.checkChanges);

    // Row 2 is added to the selection without clearing row 0, so the click on the box of row 1 has
    // two other rows to deselect.
    list.selectionModel()->select(list.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ((std::vector<int>{0, 2}), Selected());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxCentre(1));
    EXPECT_TRUE(list.GetRowCheck(1));
    EXPECT_EQ(1, owner.checkChanges);
    EXPECT_EQ(std::vector<int>{1}, Selected());
    EXPECT_TRUE(list.GetRowState(1) & REPORT_ROW_FOCUSED);
}

TEST_F(Report, NewColumnsAndWildcardColoursReachEveryRow)
{
    // The expected defaults come from the running application's palette, so the test does not
    // depend on a particular theme.
    const COLORREF window = ReportColorRef(QApplication::palette().color(QPalette::Base));
    const COLORREF text = ReportColorRef(QApplication::palette().color(QPalette::Text));
    ASSERT_EQ(15, list.InsertColumn(15, QStringLiteral("new"), 30, Qt::AlignLeft));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(window, list.GetCellBackColor(r, 15));
        EXPECT_EQ(text, list.GetCellTextColor(r, 15));
    }
    // A row or column of -1 means all of them: one row is 16 cells, one column is 3, both together
    // 48. Indexes beyond the grid, as in {9, 99}, act like -1 and also colour all 48.
    struct Case {
        int row, column;
        int cells; // how many of the 3 x 16 cells take the colour
    } const cases[] = {{1, 4, 1}, {1, -1, 16}, {-1, 4, 3}, {-1, -1, 48}, {9, 99, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        // Every cell goes back to the default first, otherwise the cells coloured by the previous
        // case would be counted again.
        list.SetCellBackColor(-1, -1, REPORT_DEFAULT_COLOUR, false);
        list.SetCellBackColor(c.row, c.column, 0x123456, true);
        int coloured = 0;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 16; ++k)
                coloured += list.GetCellBackColor(r, k) == 0x123456;
        EXPECT_EQ(c.cells, coloured);
    }
}

TEST_F(Report, TheSelectedRowKeepsItsChannelsColourSwatch)
{
    COsciChannelSet* set = GetOsciChannelSet();
    // The channel set is shared by the whole program and this fixture does not rebuild it, so the
    // two colours are kept and put back at the end.
    const COLORREF saved[2] = {set->aChannel[1].crColor, set->aChannel[2].crColor};
    // A COLORREF holds red in its lowest byte: 0x0000FF is red and 0xFF0000 is blue, the reverse
    // of the order used by QColor's arguments.
    set->aChannel[1].crColor = 0x0000FF;
    set->aChannel[2].crColor = 0xFF0000;
    list.SetCellBackColor(1, 1, 0x0000FF, false);
    // Row 2's cell is green while its channel is blue. A blue pixel therefore proves that the
    // swatch of a selected row is painted from the channel and not from the cell.
    list.SetCellBackColor(2, 1, 0x00FF00, false);
    list.SelectRowAlone(2);
    const QImage image = list.viewport()->grab().toImage();
    auto pixel = [&](int row) { return QColor(image.pixel(CellCentre(row, 1))); };
    // The selection highlight would hide it: the swatch shows the channel's colour.
    EXPECT_EQ(QColor(0, 0, 255), pixel(2));
    EXPECT_EQ(QColor(255, 0, 0), pixel(1));
    set->aChannel[1].crColor = saved[0];
    set->aChannel[2].crColor = saved[1];
}

TEST_F(Report, DeletingSelectsTheNextRowAndFreesTheRecords)
{
    list.SelectRowAlone(0);
    // The former row 1 moves up to index 0 and takes over the selection; its record, with 1 in the
    // low byte, moves with it.
    list.DeleteRow(0, true);
    EXPECT_EQ(2, list.GetRowCount());
    EXPECT_EQ(std::vector<int>{0}, Selected());
    EXPECT_EQ(1u, list.GetRowData(0) & 0xFF);
    EXPECT_EQ(2, list.DeleteAllRows());
    // Starts at 7 so that the 0 can be seen to be written: a failed read still clears the caller's
    // value.
    std::uint32_t data = 7;
    EXPECT_FALSE(list.GetRowData(0, &data));
    EXPECT_EQ(0u, data);
}

// --- pure rules ----------------------------------------------------------------------------------

TEST(OsciListRules, HexReadouts)
{
    // The digit count is a minimum: 100 is 0x64, padded to 0x0064 for four digits. Fractions are
    // cut off, text after the number is ignored, text without a number counts as 0, -1 is shown as
    // its 32-bit pattern and 1e12 stops at the largest signed 32-bit value. An empty text stays
    // empty only when keepEmpty is set.
    struct Case {
        const char* text;
        int digits;
        bool keepEmpty;
        const char* shown;
    } const cases[] = {{"100", 4, true, "0x0064"},     {"100", 1, true, "0x64"},      {"", 1, true, ""},
                       {"", 1, false, "0x0"},          {"-1", 1, true, "0xFFFFFFFF"}, {"255.9", 1, true, "0xFF"},
                       {" 12 Hz", 1, true, "0xC"},     {"abc", 1, false, "0x0"},      {"+16", 4, true, "0x0010"},
                       {"1e12", 1, true, "0x7FFFFFFF"}};
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.shown), OsciHexReadout(QString::fromLatin1(c.text), c.digits, c.keepEmpty))
            << c.text;
}

TEST(OsciListRules, DeletingAsksOrLocksByModelAndLink)
{
    // Confirming and locking are separate answers. For the VQ19 the link decides: a serial one
    // locks further deletes, while UDP and Modbus TCP do neither. The KV300 needs neither even on
    // a serial link.
    struct Case {
        const char* model;
        int link;
        bool confirm, lock;
    } const cases[] = {{"VQ7400", COMM_TYPE_ETHERNET_UDP, true, false}, {"uMPX", COMM_TYPE_SERIAL, true, false},
                       {"VQ19", COMM_TYPE_SERIAL, false, true},         {"VQ19", COMM_TYPE_ETHERNET_UDP, false, false},
                       {"VQ19", COMM_TYPE_MODBUS_TCP, false, false},    {"KV300", COMM_TYPE_SERIAL, false, false}};
    for (const Case& c : cases) {
        const tagOsciDeleteRule rule = OsciDeleteRuleOf(QString::fromLatin1(c.model), c.link);
        EXPECT_EQ(c.confirm, rule.confirm) << c.model << " " << c.link;
        EXPECT_EQ(c.lock, rule.lock) << c.model << " " << c.link;
    }
}

// --- the channel dialog and the list against a project ---------------------------------------

class ChannelList : public AcqTest {
protected:
    // The runner and the save hook are static and hold references into the test that set them, so
    // they are cleared before the next test can reach them.
    void TearDown() override
    {
        CFormviewOsciListBar::SetAddChannelsDialogRunner(nullptr);
        CFormviewOsciListBar::SetSaveAsHook(nullptr);
        AcqTest::TearDown();
    }
    // UDP drives whose links lead nowhere.
    void OpenNowhere(const std::vector<std::pair<std::string, std::string>>& models)
    {
        std::vector<tagConverterInfo> records;
        int n = 0;
        for (const auto& [model, version] : models) {
            // The drives are called D0, D1 and so on, and each gets a loopback address of its own.
            // The channel names checked below begin with these drive names.
            tagConverterInfo r =
                UdpRecord(model, version, "D" + std::to_string(n), "127.0.0." + std::to_string(90 + n), 0);
            r.nOsciPort = 0;
            records.push_back(r);
            ++n;
        }
        Open(records);
    }
    // Drive k's table replaced by `rows` value rows of its own (a fixture table).
    void FixtureTable(int k, int rows)
    {
        // Call this before building the channel dialog, whose tree is filled from the table as
        // soon as it is constructed.
        tagSignalTable* table = GetWritableSignalTable(Drive(k));
        ASSERT_TRUE(table);
        // A copy, not a reference: the loop overwrites row 0 as well, and the later rows still
        // need its original codes as their base.
        const tagSignalItem first = table->items[0];
        table->count = rows;
        for (int r = 0; r < rows; ++r) {
            table->items[r] = first;
            table->items[r].name = QStringLiteral("R%1").arg(r);
            table->items[r].sigType = 0;
            table->items[r].bitIndex = 0;
            // Codes run on from the first row, so each row keeps a code of its own and the control
            // code minus that of row 0 is the row number.
            table->items[r].sigCode = first.sigCode + r;
            table->items[r].sigControlCode = first.sigControlCode + r;
        }
    }
    std::int64_t Code(int k, int row) const
    {
        // Slot codes number the drives from 1, so position k becomes k + 1.
        return MakeOsciSlotCode(k + 1, GetSeatedSignalTable(Drive(k))->items[row].bitIndex, row);
    }
    // Ticks the signals in the channel dialog, then presses OK (or Cancel).
    int AddThroughDialog(const std::vector<std::pair<int, int>>& ticks, bool ok = true)
    {
        // The runner takes the place of the modal loop and returns the dialog's result to
        // OnAddChannels. It refers to this call's arguments, so it must not run after the method
        // has returned; a test that calls OnAddChannels itself sets its own runner first.
        CFormviewOsciListBar::SetAddChannelsDialogRunner([&](CDlgAddSingal& dlg) {
            for (const auto& [k, row] : ticks) {
                // FindSignal gives null for a signal the tree does not offer, for example one that
                // is already a channel. OnLButtonDown toggles, so naming a signal twice in the
                // ticks would untick it again.
                QTreeWidgetItem* item = dlg.FindSignal(Code(k, row));
                EXPECT_TRUE(item) << k << ":" << row;
                dlg.Tree()->OnLButtonDown(item);
            }
            if (ok)
                dlg.OnBnClickedOk();
            else
                dlg.reject();
            return dlg.result();
        });
        bar->OnAddChannels();
        return bar->GetRowCount();
    }
    int Slots() const
    {
        // A slot is free when its code is 0. The whole table is counted, so gaps left by deleted
        // channels do not matter.
        return static_cast<int>(std::count_if(GetOsciChannelSlots(), GetOsciChannelSlots() + OSCI_CHANNEL_COUNT,
                                              [](const tagChannelSlot& s) { return s.nCode != 0; }));
    }
    // The low byte of a row's record is the channel number, which stays the same when the row
    // moves; the upper 16 bits hold the signal's table row.
    int Channel(int row) const { return static_cast<int>(bar->GetRowData(row) & 0xFF); }
};

TEST_F(ChannelList, ThreeTickedSignalsAppendThreeRowsInSlotOrder)
{
    OpenNowhere({{"KV300", "1.00"}});
    // The rows follow the order of ticking, 4, 1, 9, and not the order of the signal table.
    ASSERT_EQ(3, AddThroughDialog({{0, 4}, {0, 1}, {0, 9}}));
    const COsciChannelSet* set = GetOsciChannelSet();
    EXPECT_EQ(3, set->nChannelCount);
    EXPECT_EQ(3, Slots());
    EXPECT_EQ(3, bar->m_nRowCount);
    EXPECT_EQ(3, Drive(0)->osciChannelCount);
    const int rows[] = {4, 1, 9};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const tagOsciChannel& c = set->aChannel[Channel(r)];
        EXPECT_EQ(r, Channel(r));
        EXPECT_EQ(rows[r], c.nRow);
        // For the first channel this is 4 << 16 | 0 = 0x00040000, for the second 1 << 16 | 1 =
        // 0x00010001.
        EXPECT_EQ(static_cast<std::uint32_t>(rows[r]) << 16 | static_cast<std::uint32_t>(r), bar->GetRowData(r));
        EXPECT_EQ(set->crDefault[r], bar->List()->GetCellBackColor(r, 1));
        EXPECT_TRUE(bar->List()->GetRowCheck(r));
        EXPECT_TRUE(c.bUsed && c.bShown);
        EXPECT_EQ(r, c.nOrder);
        // A flag of 1 marks a slot that has no channel yet; once the bar has made the channel the
        // flag is back at 0.
        EXPECT_EQ(0, GetOsciChannelSlots()[r].nFlag);
    }
    // A bit signal's name ends with the text of its parameter's option (or the drive's text for
    // a value without one).
    const tagSignalTable* table = GetSeatedSignalTable(Drive(0));
    const QString name = bar->List()->GetItemText(2, 2);
    EXPECT_TRUE(name.startsWith(QStringLiteral("D0\\") + table->items[9].name + QLatin1Char('\\')))
        << name.toStdString();
    EXPECT_EQ(1, set->aChannel[2].nKind);
    EXPECT_EQ(table->items[9].bitIndex, set->aChannel[2].nBit);
    // Already channels: not offered again; the only drive opens.
    CDlgAddSingal dlg;
    EXPECT_TRUE(dlg.DriveNode(0)->isExpanded());
    EXPECT_EQ(nullptr, dlg.FindSignal(Code(0, 4)));
    EXPECT_NE(nullptr, dlg.FindSignal(Code(0, 5)));
}

TEST_F(ChannelList, ABitChannelIsNamedByTheOptionAtItsParametersValueWithinTheList)
{
    OpenNowhere({{"KV300", "1.00"}});
    const tagSignalItem& bit = GetSeatedSignalTable(Drive(0))->items[9];
    // The associated parameter packs its group into the upper 16 bits and its index into the lower
    // 16: 0x00030005 would be group 3, index 5.
    const int group = (bit.associatedPara >> 16) & 0xFFFF;
    const int index = bit.associatedPara & 0xFFFF;
    const CFunCodeGroup* g = std::as_const(*Drive(0)->GetFunCodeData()).GetGroup(group);
    // At least two options are needed, because the first case expects the text of the second one.
    ASSERT_TRUE(g && g->GetOptionList(index) && g->GetOptionList(index)->next);
    // Option values count from 0, so the number of options is the first value past the end of the
    // list. That case and 60000 must both give the text for an unknown value.
    int options = 0;
    for (const tagFunCodeOption* o = g->GetOptionList(index); o; o = o->next.get())
        ++options;
    struct Case {
        int value;
        QString option;
    } const cases[] = {
        {1, g->GetOptionList(index)->next->text}, {options, GetUnknownValueText()}, {60000, GetUnknownValueText()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        {
            // The drive's values are written under its lock, in a block of its own so that the
            // lock is free again before the dialog runs.
            std::lock_guard<std::recursive_mutex> guard(Drive(0)->Lock());
            Drive(0)->values[group][index] = static_cast<u16>(c.value);
        }
        ASSERT_EQ(1, AddThroughDialog({{0, 9}}));
        EXPECT_EQ(QStringLiteral("D0\\") + bit.name + QLatin1Char('\\') + c.option, bar->List()->GetItemText(0, 2));
        // The name is made when the channel is added, so the channel is deleted after each case.
        // That also makes the bit available in the dialog again.
        bar->List()->SelectRowAlone(0);
        bar->OnDeleteChannel();
        ASSERT_EQ(0, bar->GetRowCount());
    }
}

TEST_F(ChannelList, TheDialogsCleanUpSkipsSlotsOfNoDriveOrRowAndDropsBitsOfOfflineDrives)
{
    setenv("KIVORA_COM63", "/nonexistent/kivora-tty63", 1);
    Open({SerialRecord("D0", 63)});
    // The clean-up treats bits of an offline drive differently from its values, so the test waits
    // until the drive counts as disconnected.
    ASSERT_TRUE(PumpUntil([&] { return Drive(0)->GetConnState() == MACHINE_STATE_DISCONNECTED; }));
    tagChannelSlot* slotTable = GetOsciChannelSlots();
    slotTable[0] = {MakeOsciSlotCode(9, 0, 1), 0};   // no such drive
    slotTable[1] = {MakeOsciSlotCode(1, 0, 180), 0}; // no such row
    slotTable[2] = {Code(0, 9), 0};                  // a bit of an offline drive
    slotTable[3] = {Code(0, 1), 0};                  // a value of an offline drive
    // Building the dialog is what runs the clean-up; nothing else touches the slots before the
    // checks.
    CDlgAddSingal dlg;
    EXPECT_NE(0, slotTable[0].nCode);
    EXPECT_NE(0, slotTable[1].nCode);
    EXPECT_EQ(0, slotTable[2].nCode);
    EXPECT_EQ(Code(0, 1), slotTable[3].nCode);
    // The freed bit is offered again and its slot is free in the dialog's copy too.
    EXPECT_NE(nullptr, dlg.FindSignal(Code(0, 9)));
    EXPECT_EQ(0, dlg.Tree()->Slots()[2].nCode);
    EXPECT_EQ(nullptr, dlg.FindSignal(Code(0, 1)));
    // These slots were filled by hand and have no channels behind them, so they are emptied by
    // hand before the project closes.
    for (int s = 0; s < 4; ++s)
        slotTable[s] = {};
}

TEST_F(ChannelList, ANewSlotOfNoDriveOrNoRowIsGivenUpWithoutAChannel)
{
    OpenNowhere({{"KV300", "1.00"}});
    struct Case {
        const char* name;
        std::int64_t code;
    } const cases[] = {{"no drive", MakeOsciSlotCode(9, 0, 1)}, {"no row", MakeOsciSlotCode(1, 0, 180)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag of 1 announces a new signal, as the dialog's OK would; RefreshList then tries
        // to make a channel of it.
        GetOsciChannelSlots()[0] = {c.code, 1};
        // The drive is made to count the signal already, as it does after OK. For the second code
        // the drive exists and only the row does not, so giving up the slot has to take this count
        // back to 0.
        Drive(0)->osciChannelCount = 1;
        bar->RefreshList();
        EXPECT_EQ(0, GetOsciChannelSlots()[0].nCode);
        EXPECT_EQ(0, bar->GetRowCount());
        EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
        EXPECT_FALSE(GetOsciChannelSet()->aChannel[0].bUsed);
    }
    EXPECT_EQ(0, Drive(0)->osciChannelCount); // the row's drive no longer counts it
}

TEST_F(ChannelList, TheDialogKeepsItsLimitsAndOffersOnlyFreeRows)
{
    OpenNowhere({{"KV300", "1.00"}, {"KV300", "1.00"}, {"KV300", "1.00"}});
    FixtureTable(0, 30);
    FixtureTable(1, 30);
    // Two channels exist already and count.
    AddChannel(0, 0);
    // With these two, drive 0 can take eight more signals and the whole set eighteen: the limits
    // are 10 for a drive and 20 in all.
    AddChannel(0, 1);
    CDlgAddSingal dlg;
    dlg.show();
    CTreeOptionsCtrl* tree = dlg.Tree();
    auto tick = [&](int k, int row) { return tree->OnLButtonDown(dlg.FindSignal(Code(k, row))); };
    // Ten ticks fill drive 1, while the whole set stands at 12. The eleventh is therefore refused
    // by the drive's own limit.
    for (int row = 0; row < 10; ++row)
        ASSERT_TRUE(tick(1, row));
    EXPECT_FALSE(tick(1, 10));
    ASSERT_EQ(1u, Asked().size());
    EXPECT_EQ(Text("IDS_CTreeOptionsCtrl_str2"), Asked().back());
    EXPECT_EQ(OSCI_TREE_IMAGE_UNTICKED, CTreeOptionsCtrl::ItemImage(dlg.FindSignal(Code(1, 10))));
    // Another drive can still be ticked, by mouse too.
    QTreeWidgetItem* item = dlg.FindSignal(Code(0, 2));
    // An item inside a closed branch or outside the view has no usable rectangle to click, so the
    // tree is opened and scrolled first.
    tree->expandAll();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    EXPECT_EQ(OSCI_TREE_IMAGE_TICKED, CTreeOptionsCtrl::ItemImage(item));
    // Rows 3 to 9 add seven to rows 0, 1 and 2, which makes ten for drive 0 and twenty in all.
    for (int row = 3; row < 10; ++row)
        ASSERT_TRUE(tick(0, row));
    // The argument counts drives from 1, so 3 is the last drive. It has no signal yet, so only the
    // overall limit can refuse it.
    EXPECT_EQ(-1, tree->CheckSlotLimits(3)); // all 20 taken
    EXPECT_FALSE(tick(2, 0));
    EXPECT_EQ(Text("IDS_CTreeOptionsCtrl_str1"), Asked().back());
    // Unticking frees the slot for another signal.
    ASSERT_TRUE(tick(0, 9));
    EXPECT_EQ(OSCI_TREE_IMAGE_UNTICKED, CTreeOptionsCtrl::ItemImage(dlg.FindSignal(Code(0, 9))));
    EXPECT_TRUE(tick(2, 0));
    EXPECT_EQ(2u, Asked().size());
    // Used signals are not offered; the program's slots are untouched until OK.
    EXPECT_EQ(nullptr, dlg.FindSignal(Code(0, 0)));
    EXPECT_EQ(2, Slots());
}

TEST_F(ChannelList, ModelsHideTheirReservedRowsAndBitGroupsHangUnderTheirHeader)
{
    OpenNowhere({{"VQ7400", "2.00"}, {"KV300", "1.00"}, {"KV300", "1.00"}});
    FixtureTable(0, 100);
    FixtureTable(1, 100);
    CDlgAddSingal dlg;
    struct Case {
        int drive;
        bool hides;
    } const cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        for (int r = 0; r < 100; ++r) {
            // Rows 39, 69 and 80 are the last ones still offered at each edge, 40, 68 and 81 are
            // hidden. The second drive has the same 100 rows and shows them all, so the model
            // decides and not the table.
            const bool hidden = c.hides && ((r >= 40 && r <= 68) || r > 80);
            EXPECT_EQ(!hidden, dlg.FindSignal(Code(c.drive, r)) != nullptr) << c.drive << ":" << r;
        }
    }
    EXPECT_TRUE(dlg.Root()->isExpanded());
    EXPECT_FALSE(dlg.DriveNode(0)->isExpanded()); // more than one drive: the drives stay closed
    // The shipped KV300 table: a header with the two bits that follow it before the table ends.
    QTreeWidgetItem* header = dlg.FindSignal(Code(2, 8));
    ASSERT_TRUE(header);
    EXPECT_EQ(OSCI_TREE_IMAGE_GROUP, CTreeOptionsCtrl::ItemImage(header));
    EXPECT_EQ(2, header->childCount());
    EXPECT_EQ(dlg.FindSignal(Code(2, 10)), header->child(1));
    // Rows 0 to 8 hang directly under the drive; the bits in rows 9 and 10 are children of the
    // header in row 8 and do not count here.
    EXPECT_EQ(9, dlg.DriveNode(2)->childCount());
    // A click on the header is accepted but ticks nothing; only the bits below it can be chosen.
    EXPECT_TRUE(dlg.Tree()->OnLButtonDown(header));
    EXPECT_EQ(OSCI_TREE_IMAGE_GROUP, CTreeOptionsCtrl::ItemImage(header));
    EXPECT_TRUE(dlg.Tree()->OnLButtonDown(header->child(0)));
    EXPECT_EQ(OSCI_TREE_IMAGE_TICKED, CTreeOptionsCtrl::ItemImage(header->child(0)));
}

TEST_F(ChannelList, OkWhileRunningRefusesADriveWithoutChannels)
{
    OpenNowhere({{"KV300", "1.00"}, {"KV300", "1.00"}});
    AddChannel(0, 0);
    // Only this flag tells the dialog that drive 0 is sampling; no run is started.
    Drive(0)->osciActive = true;
    CDlgAddSingal dlg;
    dlg.Tree()->OnLButtonDown(dlg.FindSignal(Code(1, 2)));
    dlg.OnBnClickedOk();
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str22"), Asked().back());
    EXPECT_EQ(QDialog::Rejected, dlg.result());
    EXPECT_EQ(1, Slots());
    // A signal of the drive that samples is taken.
    dlg.Tree()->OnLButtonDown(dlg.FindSignal(Code(1, 2)));
    dlg.Tree()->OnLButtonDown(dlg.FindSignal(Code(0, 3)));
    dlg.OnBnClickedOk();
    EXPECT_EQ(QDialog::Accepted, dlg.result());
    EXPECT_EQ(2, Slots());
    EXPECT_EQ(2, Drive(0)->osciChannelCount);
    EXPECT_EQ(0, Drive(1)->osciChannelCount);
    Drive(0)->osciActive = false;
}

TEST_F(ChannelList, FileAndFaultModesListTheChannelsInChannelOrder)
{
    OpenNowhere({{"KV300", "1.00"}});
    AddThroughDialog({{0, 0}, {0, 1}, {0, 2}});
    bar->List()->SelectRowAlone(0);
    // The display order now differs from the channel numbers, so listing by channel number can be
    // told apart from listing by display order.
    bar->OnMoveDown(); // display order 1, 0, 2
    ASSERT_EQ(1, Channel(0));
    for (auto mode : {&SetOsciFileView, &SetOsciFaultWaveMode}) {
        mode(true);
        {
            std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
            // One channel is hidden beforehand, so the check below proves that refreshing in these
            // modes shows every listed channel again.
            GetOsciChannelSet()->aChannel[1].bShown = 0;
        }
        const int updates = bar->ReadoutUpdates();
        bar->RefreshList();
        ASSERT_EQ(3, bar->GetRowCount());
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(r, Channel(r));
            EXPECT_EQ(GetOsciChannelSet()->aChannel[r].szName, bar->List()->GetItemText(r, 2));
            EXPECT_TRUE(GetOsciChannelSet()->aChannel[r].bShown);
        }
        if (mode == &SetOsciFaultWaveMode) {
            EXPECT_EQ(updates, bar->ReadoutUpdates()); // the read-outs are left as they are
        }
        mode(false);
    }
}

TEST_F(ChannelList, TheCheckBoxHidesTheCurveAndAMoveKeepsItHidden)
{
    OpenNowhere({{"KV300", "1.00"}});
    AddThroughDialog({{0, 0}, {0, 1}});
    // The reference stays good across moves: a move changes the channel's nOrder and its row in
    // the list, not its place in aChannel.
    const tagOsciChannel& c = GetOsciChannelSet()->aChannel[1];
    bar->List()->SetRowCheck(1, false);
    EXPECT_FALSE(c.bShown);
    bar->List()->SelectRowAlone(1);
    bar->OnMoveUp();
    EXPECT_EQ(1, Channel(0));
    EXPECT_FALSE(c.bShown);
    EXPECT_FALSE(bar->List()->GetRowCheck(0));
    EXPECT_EQ(0, c.nOrder);
    EXPECT_TRUE(IsOsciPageModified());
    bar->List()->SetRowCheck(0, true);
    EXPECT_TRUE(c.bShown);
    // The first row up and the last down change nothing.
    SetOsciPageModified(false);
    bar->OnMoveUp();
    bar->List()->SelectRowAlone(1);
    bar->OnMoveDown();
    EXPECT_EQ(1, Channel(0));
    EXPECT_FALSE(IsOsciPageModified());
}

TEST_F(ChannelList, ReadoutsShowRadixSixteenAndSigned)
{
    OpenNowhere({{"KV300", "1.00"}});
    AddThroughDialog({{0, 0}});
    {
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        tagOsciChannel& c = GetOsciChannelSet()->aChannel[0];
        c.sScale = 1; // shown as it is
        c.nConvert = 0;
        c.sRadix = 16;
        // The view position is set to 5 further down, so this sample is the one column 5 has to
        // show: 100 as 0x0064.
        GetOsciSampleBuffers()[0][5] = 100;
    }
    view->Trend().SetChannelCount(1);
    view->Trend().SetViewPos(5);
    bar->UpdateReadouts();
    CReportCtrl* l = bar->List();
    EXPECT_EQ(QStringLiteral("0x0064"), l->GetItemText(0, 5));
    EXPECT_EQ(QString(), l->GetItemText(0, 6)); // no cursor value
    EXPECT_TRUE(l->GetItemText(0, 10).startsWith(QLatin1String("0x")));
    EXPECT_EQ(QStringLiteral("N"), l->GetItemText(0, 13));
    EXPECT_EQ(QStringLiteral("16"), l->GetItemText(0, 14));
    {
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        // The sign of the scale tells whether a signal is signed: -1 turns column 13 to Y, and the
        // radix of 10 takes the hexadecimal form away from column 5.
        GetOsciChannelSet()->aChannel[0].sScale = -1;
        GetOsciChannelSet()->aChannel[0].sRadix = 10;
    }
    bar->UpdateReadouts();
    EXPECT_EQ(QStringLiteral("Y"), l->GetItemText(0, 13));
    EXPECT_EQ(QStringLiteral("10"), l->GetItemText(0, 14));
    EXPECT_FALSE(l->GetItemText(0, 5).startsWith(QLatin1String("0x")));
    EXPECT_FALSE(l->GetItemText(0, 5).isEmpty());
    // While drives are deleted the read-outs stay.
    l->SetItemText(0, 5, QStringLiteral("kept"));
    SetDeletingDrives(true);
    bar->UpdateReadouts();
    SetDeletingDrives(false);
    EXPECT_EQ(QStringLiteral("kept"), l->GetItemText(0, 5));
}

TEST_F(ChannelList, ANarrowBarKeepsTheListWide)
{
    OpenNowhere({{"KV300", "1.00"}});
    bar->show();
    bar->resize(300, 200);
    // The list does not shrink below 550, even in a bar 300 wide. The strip of 33 above it leaves
    // 200 - 33 = 167 for its height.
    EXPECT_EQ(550, bar->List()->width());
    EXPECT_EQ(33, bar->List()->y());
    EXPECT_EQ(167, bar->List()->height());
    bar->resize(800, 200);
    EXPECT_EQ(800, bar->List()->width());
    EXPECT_EQ(15, bar->List()->GetColumnCount());
    EXPECT_EQ(130, bar->List()->columnWidth(2));
}

TEST_F(ChannelList, AddingAsksFirstOnlyForAFaultWaveformAndCancelStillRedraws)
{
    OpenNowhere({{"KV300", "1.00"}});
    AddThroughDialog({{0, 0}});
    SetOsciFaultWaveMode(true);
    // The answer is queued before the command, because the question comes up inside OnAddChannels.
    boxes.Then(MsgAnswer::No);
    bool shown = false;
    CFormviewOsciListBar::SetAddChannelsDialogRunner([&](CDlgAddSingal&) {
        shown = true;
        return int(QDialog::Rejected);
    });
    bar->OnAddChannels();
    EXPECT_FALSE(shown);
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str16"), Asked().back());
    EXPECT_TRUE(IsOsciFaultWaveMode());
    EXPECT_EQ(1, GetOsciChannelSet()->nChannelCount);
    EXPECT_EQ(1, bar->GetRowCount());

    // Yes: the data may be saved first, the channels go, the dialog opens; Cancel keeps it so and
    // redraws.
    int saved = 0;
    CFormviewOsciListBar::SetSaveAsHook([&] { ++saved; });
    view->Trend().SetChannelCount(1);
    boxes.Then(MsgAnswer::Yes);
    // Both counts are taken just before the command, so the checks see its own question and its
    // own redraw only.
    const int redraws = bar->m_nPlotRedraws;
    const size_t asked = Asked().size();
    bar->OnAddChannels();
    EXPECT_TRUE(shown);
    EXPECT_EQ(asked + 1, Asked().size()); // no samples: no question about saving
    EXPECT_EQ(0, saved);
    EXPECT_FALSE(IsOsciFaultWaveMode());
    EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
    EXPECT_EQ(0, bar->GetRowCount());
    EXPECT_EQ(redraws + 1, bar->m_nPlotRedraws);
    // Without a fault waveform no question at all.
    AddThroughDialog({{0, 3}});
    EXPECT_EQ(asked + 1, Asked().size());
    EXPECT_EQ(1, bar->GetRowCount());
}

TEST_F(ChannelList, DeletingAsksForVq7400AndFreesTheSlot)
{
    OpenNowhere({{"KV300", "1.00"}, {"VQ7400", "2.00"}});
    AddThroughDialog({{0, 0}, {1, 0}, {0, 2}});
    // The selected channel belongs to the KV300, yet the question comes: a VQ7400 channel anywhere
    // in the set is enough.
    bar->List()->SelectRowAlone(0);
    boxes.Then(MsgAnswer::No);
    bar->OnDeleteChannel();
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str24"), Asked().back());
    EXPECT_EQ(3, bar->GetRowCount());
    boxes.Then(MsgAnswer::Yes);
    bar->OnDeleteChannel();
    ASSERT_EQ(2, bar->GetRowCount());
    EXPECT_EQ(2, GetOsciChannelSet()->nChannelCount);
    EXPECT_EQ(2, view->Trend().GetChannelCount());
    EXPECT_EQ(2, Slots());
    EXPECT_EQ(-1, FindOsciSlot(Code(0, 0)));
    EXPECT_EQ(1, Drive(0)->osciChannelCount);
    EXPECT_FALSE(GetOsciChannelSet()->aChannel[0].bUsed);
    // Channel 1 keeps its number but moves up to display position 0; the free channel 0 is not
    // filled by shifting the others.
    EXPECT_EQ(0, GetOsciChannelSet()->aChannel[1].nOrder);
    EXPECT_EQ(0, bar->List()->GetFirstSelectedRow());
    EXPECT_FALSE(bar->m_bDeleteLocked);
    // The channel set is remembered in the project's folder.
    EXPECT_TRUE(QFile::exists(ProjectFolder() + QStringLiteral("/OscChSave.ods")));
    // Without a VQ7400 channel no question; the last channel clears the trend.
    ASSERT_EQ(1, Channel(0));
    boxes.Then(MsgAnswer::Yes);
    bar->OnDeleteChannel(); // the VQ7400's
    EXPECT_EQ(0, Drive(1)->osciChannelCount);
    // With the VQ7400 channel gone the next delete must go through without another question. The
    // remaining row was selected by the previous delete, so none is selected here.
    const size_t asked = Asked().size();
    bar->OnDeleteChannel();
    EXPECT_EQ(asked, Asked().size());
    EXPECT_EQ(0, bar->GetRowCount());
    EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
    EXPECT_EQ(0, Slots());
}

TEST_F(ChannelList, TheDeleteLockEndsOnTheThirdTick)
{
    OpenNowhere({{"KV300", "1.00"}});
    bar->m_bDeleteLocked = 1;
    bar->m_nDeleteLockTicks = 0;
    bar->OnDeleteLockTick();
    bar->OnDeleteLockTick();
    EXPECT_TRUE(bar->m_bDeleteLocked);
    bar->OnDeleteLockTick();
    EXPECT_FALSE(bar->m_bDeleteLocked);
}

TEST_F(ChannelList, WhileRunningMapsAreSentAgainWithoutChannelsOfAnotherTable)
{
    setenv("KIVORA_COM63", "/nonexistent/kivora-tty63", 1);
    Open({SerialRecord("D0", 63)});
    AddThroughDialog({{0, 2}, {0, 5}});
    // Positions in the polling map are control codes minus the code of row 0, so row 2 is expected
    // at position 2.
    const int c0 = GetSeatedSignalTable(Drive(0))->items[0].sigControlCode;
    {
        // A channel whose control code lies far outside this table's map.
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        GetOsciChannelSet()->aChannel[1].nControlCode = c0 + 100000;
    }
    unsigned short map[CFormviewOsciView::kPollPositions] = {};
    // The map holds the channel number plus 1, and 0 means that nothing is polled at that
    // position. Channel 0 is therefore entered as 1.
    map[2] = 1;
    view->StartPolledDrive(0, c0, 10, map);
    ASSERT_TRUE(view->IsRunning());
    ASSERT_TRUE(Drive(0)->osciActive);
    // Adding while running sends the map again: the new signal is polled, the stray channel not.
    ASSERT_EQ(3, AddThroughDialog({{0, 3}}));
    // The added signal becomes channel 2 and is entered as 3 at position 3.
    EXPECT_EQ(3, view->PollDrive(0).anChannel[3]);
    EXPECT_EQ(1, view->PollDrive(0).anChannel[2]);
    // The items are sorted because their order is not part of what is tested. Positions 2 and 3
    // give items 3 and 4; the stray channel, which came from row 5, has none.
    std::vector<int> items = Drive(0)->GetOsciItems();
    std::sort(items.begin(), items.end());
    EXPECT_EQ((std::vector<int>{3, 4}), items);
    // Deleting the first: its polling item (position + 1) goes, the others stay.
    bar->List()->SelectRowAlone(0);
    bar->OnDeleteChannel();
    EXPECT_EQ(std::vector<int>{4}, Drive(0)->GetOsciItems());
    EXPECT_EQ(0, view->PollDrive(0).anChannel[2]);
    // The run was started by hand on a port that leads nowhere, so it is also ended by hand before
    // the fixture closes the project.
    view->m_bRunning = 0;
    SetOsciRunning(false);
}

TEST_F(ChannelList, TogglesWriteTheScaleFileAndRowUnlessTheDriveWasRenamed)
{
    OpenNowhere({{"KV300", "1.00"}});
    AddThroughDialog({{0, 1}});
    const QString file = OsciDriveFilePath(Drive(0), OSCI_SCALE_FILE);
    // The file is removed first, so finding it later proves that the toggle wrote it.
    QFile::remove(file);
    const tagOsciChannel& c = GetOsciChannelSet()->aChannel[0];
    const short scale = c.sScale;
    // The signed toggle is expected to turn the scale negative, which only shows if it starts
    // above 0.
    ASSERT_GT(scale, 0);
    bar->List()->SelectRowAlone(0);
    bar->List()->OnDblClk(0, 13);
    EXPECT_EQ(-scale, c.sScale);
    EXPECT_EQ(-scale, GetSeatedSignalTable(Drive(0))->items[1].unitScale);
    ASSERT_TRUE(QFile::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(QByteArray("ORVAsSCaleHex"), lines[0].trimmed());
    // The third line belongs to table row 1: the row number, the negated scale and the radix,
    // which is still 10 at this point.
    EXPECT_EQ(QByteArray("1,") + QByteArray::number(-scale) + ",10", lines[2].trimmed());
    EXPECT_EQ(QStringLiteral("Y"), bar->List()->GetItemText(0, 13));
    bar->List()->OnDblClk(0, 14);
    EXPECT_EQ(16, c.sRadix);
    EXPECT_EQ(16, GetSeatedSignalTable(Drive(0))->items[1].scaleBase);

    // A channel that names its drive otherwise (renamed since) changes alone.
    QFile::remove(file);
    {
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        // The part before the backslash no longer matches the drive's name D0. The toggle then
        // changes the channel's radix only and leaves the table's 16 and the missing file as they
        // are.
        GetOsciChannelSet()->aChannel[0].szName = QStringLiteral("Old\\Set frequency");
    }
    bar->ApplyChannelEdit(14, 0, 0);
    EXPECT_EQ(10, c.sRadix);
    EXPECT_EQ(16, GetSeatedSignalTable(Drive(0))->items[1].scaleBase);
    EXPECT_FALSE(QFile::exists(file));
    // A channel whose row lies outside the table writes nothing.
    {
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        GetOsciChannelSet()->aChannel[0].szName = QStringLiteral("D0\\x");
        // The name matches the drive again, so only the row number, beyond the end of the table,
        // can keep the file from being written.
        GetOsciChannelSet()->aChannel[0].nRow = 150;
    }
    bar->ApplyChannelEdit(14, 0, 1);
    EXPECT_EQ(16, c.sRadix);
    EXPECT_FALSE(QFile::exists(file));
}

// --- simulated drives: the configuration reads, deleting while acquiring ----------------------------------------------------

class SimulatedList : public ChannelList {
protected:
    // Owned by the fixture, so the simulated drives go on answering until TearDown has finished.
    std::unique_ptr<Simulation> sim;
};

TEST_F(SimulatedList, OkAsksAStreamedDriveForItsOscilloscopeConfiguration)
{
    sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.2", 0}});
    ASSERT_TRUE(sim->Ok());
    Open({UdpRecord("KV300", "1.00", "K", "127.0.0.2", sim->UdpPort(0))});
    ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    // Requests from connecting are thrown away, so a matching read found later was sent after the
    // dialog's OK.
    sim->TakeSeen(0);
    AddThroughDialog({{0, 0}});
    // TakeSeen hands each request out once, and the two reads may arrive in different rounds of
    // the wait. Collecting them here lets a later round still find the earlier one.
    std::vector<drivesim::SimDrive::Request> seen;
    auto read = [&](int start) {
        for (const auto& r : sim->TakeSeen(0))
            seen.push_back(r);
        return std::any_of(seen.begin(), seen.end(),
                           [&](const auto& r) { return !r.write && r.start == start && r.count == 10; });
    };
    EXPECT_TRUE(PumpUntil([&] { return read(0) && read(200); }));
}

TEST_F(SimulatedList, ThePolledDriveDropsTheRemovedSignalAndStopsWhenLeftWithout)
{
    sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.4", 62}});
    ASSERT_TRUE(sim->Ok());
    Open({SerialRecord("S", 62)});
    ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    AddThroughDialog({{0, 2}, {0, 5}});
    bar->OnRun();
    ASSERT_TRUE(PumpUntil([&] { return view->IsRunning() && Drive(0)->GetOsciItems().size() == 2; }));
    const tagSignalTable* table = GetSeatedSignalTable(Drive(0));
    const int c0 = table->items[0].sigControlCode;
    // A polling item is the signal's position in the map plus 1, the position being its control
    // code minus that of row 0.
    const int gone = table->items[2].sigControlCode - c0 + 1;
    const int kept = table->items[5].sigControlCode - c0 + 1;
    bar->List()->SelectRowAlone(0);
    bar->OnDeleteChannel();
    EXPECT_EQ(std::vector<int>{kept}, Drive(0)->GetOsciItems());
    // Guards the check above: if both signals had the same item number, the list could not show
    // which one was dropped.
    EXPECT_NE(gone, kept);
    EXPECT_TRUE(view->IsRunning());
    EXPECT_EQ(1, Drive(0)->osciChannelCount);
    // The first delete left the remaining row selected, so this one removes the drive's last
    // signal. The drive stops at once, while the end of the whole run is waited for.
    bar->OnDeleteChannel();
    EXPECT_FALSE(Drive(0)->osciActive);
    EXPECT_TRUE(Drive(0)->GetOsciItems().empty());
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
}

} // namespace

// The widgets and the palette used above need a QApplication, so the stock GoogleTest main would
// not be enough.
KIVORA_QT_TEST_MAIN()
