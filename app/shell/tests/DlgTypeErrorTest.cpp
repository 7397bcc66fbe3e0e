// The model-check dialog with real widgets over a project of offline drives: the rows it lists,
// its texts, and what OK, Cancel, Escape and the close box do to the drives.
#include "DispatchTestSupport.h"
#include "DlgTypeError.h"

#include <QPushButton>
#include <QTest>

using namespace dispatchtest;

namespace {

TEST(DlgTypeErrorTexts, CodesAreFourUpperCaseHexDigitsAndTheModelCarriesItsVersion)
{
    // The codes are given in decimal and shown in hex, padded to four digits: 291 is 0x123 and
    // becomes 0123, 7400 is 0x1CE8.
    const std::pair<int, const char*> codes[] = {{291, "0X 0123"}, {4660, "0X 1234"}, {0, "0X 0000"},
                                                 {768, "0X 0300"}, {7400, "0X 1CE8"}, {0xABCD, "0X ABCD"}};
    for (const auto& [code, text] : codes)
        EXPECT_EQ(CDlgTypeError::CodeText(code), QString::fromLatin1(text)) << code;
    EXPECT_EQ(CDlgTypeError::ModelText(QStringLiteral("KV300"), QStringLiteral("1.00")), u"KV300_1.00");
    EXPECT_EQ(CDlgTypeError::ModelText(QStringLiteral("KV300"), QString()), u"KV300");
}

class TypeErrorDialog : public ProjectFrame {
protected:
    void SetUp() override
    {
        // The base class goes first, since Open and Drive work on the project frame it sets up.
        ProjectFrame::SetUp();
        // A failed assertion in SetUp makes GoogleTest skip the test body, so no test touches
        // drives that were not opened.
        ASSERT_TRUE(Open());
        // The fan and the pump did not fit, the compressor did.
        Drive(0)->SetTypeCheckState(TYPE_CHECK_MISMATCH);
        Drive(1)->SetTypeCheckState(TYPE_CHECK_MISMATCH);
        Drive(2)->SetTypeCheckState(TYPE_CHECK_ACCEPTED);
    }
    // Shows the dialog without a modal loop, so the test goes on and can click in it; the manager
    // is set before the dialog appears.
    std::unique_ptr<CDlgTypeError> Show()
    {
        auto dialog = std::make_unique<CDlgTypeError>(frame, app.app.GetLanHandle());
        dialog->SetMachineManager(GetMachineManager());
        dialog->show();
        return dialog;
    }
};

TEST_F(TypeErrorDialog, ListsEveryMismatchedDriveWithItsCodes)
{
    auto dialog = Show();
    CTreeListCtrl& list = dialog->TreeList();
    EXPECT_EQ(list.GetDlgCtrlID(), CDlgTypeError::kTreeListId);
    ASSERT_EQ(list.GetColumnCount(), 5);
    ASSERT_EQ(list.GetCount(), 2u);
    // One row for each mismatched drive, numbered from 1; the accepted compressor is missing. The
    // fourth column is the drive's code in hex, such as 0x1CE8 for 7400, and the last one reads
    // zero for these offline drives.
    const char* rows[2][5] = {{"1", "fan", "VQ7400_2.00", "0X 1CE8", "0X 0000"},
                              {"2", "pump", "KV300_1.00", "0X 0300", "0X 0000"}};
    HTREEITEM item = list.GetFirstItem();
    for (const auto& row : rows) {
        // Stops before a missing item is read when the list has fewer siblings than expected.
        ASSERT_TRUE(item);
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(list.GetItemText(item, column), QString::fromLatin1(row[column])) << column;
        item = list.GetNextSiblingItem(item);
    }
    EXPECT_EQ(dialog->windowTitle(), Text("IDS_CDlgTypeError_str8"));
    EXPECT_EQ(dialog->OkButton()->text(), Text("IDS_CDlgTypeError_str6"));
    EXPECT_EQ(dialog->CancelButton()->text(), Text("IDS_CDlgTypeError_str7"));
    EXPECT_EQ(list.GetBkColor(), CDlgTypeError::kListColour);
    // The mask picks out bits 16 to 19 and all four must be set; other style bits may differ.
    EXPECT_EQ(list.GetExtendedStyle() & 0xF0000u, 0xF0000u);
    // The list fills the dialog but for a pixel at the left, top and right and the buttons' strip.
    EXPECT_EQ(list.geometry().left(), 1);
    EXPECT_EQ(list.geometry().top(), 1);
    // QRect::right() is the last column inside the rectangle, so one less leaves exactly one free
    // pixel. In the same way the bottom edge leaves 30 rows for the buttons.
    EXPECT_EQ(list.geometry().right(), dialog->rect().right() - 1);
    EXPECT_EQ(list.geometry().bottom(), dialog->rect().bottom() - 30);
}

TEST_F(TypeErrorDialog, OkAcceptsEveryListedDriveAndLeavesTheOthers)
{
    auto dialog = Show();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Drive(0)->GetTypeCheckState(), TYPE_CHECK_ACCEPTED);
    EXPECT_EQ(Drive(1)->GetTypeCheckState(), TYPE_CHECK_ACCEPTED);
    // This drive was accepted before the dialog opened and was not listed; OK leaves its state as
    // it was.
    EXPECT_EQ(Drive(2)->GetTypeCheckState(), TYPE_CHECK_ACCEPTED);
}

class TypeErrorRefusal : public TypeErrorDialog, public ::testing::WithParamInterface<const char*> {};

TEST_P(TypeErrorRefusal, ResetsAndDisconnectsEveryListedDrive)
{
    // The third drive is reset beforehand, so it stays out of the list and the loop at the end can
    // expect the same state of all three.
    Drive(2)->SetTypeCheckState(TYPE_CHECK_NONE);
    auto dialog = Show();
    // Made a std::string so that == compares the characters; on two const char* it would compare
    // addresses.
    const std::string how = GetParam();
    if (how == "Cancel")
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    else if (how == "Escape")
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    else
        dialog->close();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Drive(i)->GetTypeCheckState(), TYPE_CHECK_NONE) << i;
        EXPECT_EQ(Drive(i)->GetConnState(), MACHINE_STATE_DISCONNECTED) << i;
    }
}

// The values also serve as test name suffixes, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Ways, TypeErrorRefusal, ::testing::Values("Cancel", "Escape", "CloseBox"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
