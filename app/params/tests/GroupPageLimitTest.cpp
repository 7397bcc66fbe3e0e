// A value whose limits name other parameters, typed on a group page: the drive reads them on its
// communication thread and the value is applied on the user interface thread to the drive that
// checked it, also when the current drive and the page's drive changed meanwhile.
#include "GroupPageTestSupport.h"

namespace {

using namespace grouppagetest;

TEST_F(GroupPages, ADependentLimitIsAppliedToTheDriveThatCheckedIt)
{
    // KV300 P00.04 lies between P00.05 and P00.03, which the pump reads first.
    CFormViewMould* page = Open(0, 0);
    ASSERT_NE(page, nullptr);
    CMachine* pump = Drive(0);
    Type(page, 4, QStringLiteral("40.00"));
    ASSERT_TRUE(WaitForValue(pump, 0, 4, 4000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(page, 4, 3) == "40.00"; }, kWaitMs));
    EXPECT_EQ(page->GetTree()->GetItemBkColor(page->RowOf(4), 3), kWrittenCell);
    EXPECT_TRUE(DriveHolds(pump, 0, 4, 4000));

    // Checked on the pump, completed after the fan became current and its group 0 was opened: the
    // page keeps the fan, the value goes to the pump.
    Click(page, 4, 3);
    ASSERT_NE(page->GetTree()->EditLabel(page->RowOf(4), 3), nullptr);
    auto* edit = qobject_cast<QLineEdit*>(page->GetTree()->GetEditControl());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("30.00"));
    QTest::keyClick(edit, Qt::Key_Return);
    // No event was handled since: the reads' answers wait for the loop.
    frame->OpenTreeItem(1, CMainFrame::kKindGroupFirst + 0, QString());
    EXPECT_EQ(page->GetMachine(), Drive(1));
    ASSERT_TRUE(WaitForValue(pump, 0, 4, 3000));
    EXPECT_EQ(page->GetMachine(), Drive(1));
    EXPECT_TRUE(DriveHolds(pump, 0, 4, 3000));
    EXPECT_NE(Drive(1)->GetValue(0, 4), 3000);

    // Out of range: the stored value is shown again and the limit error reported.
    page = Open(0, 0);
    Type(page, 4, QStringLiteral("60.00"));
    const QString error = frame->CommEventText(pump, 0 << 24 | 4 << 16 | COMM_EVT_LIMIT_ERROR);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == error; }, kWaitMs));
    EXPECT_EQ(pump->GetValue(0, 4), 3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(page, 4, 3) == "30.00"; }, kWaitMs));
}

} // namespace
