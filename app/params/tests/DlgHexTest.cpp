// The bit and hexadecimal dialog on parameters of the simulated VQ7400 (test version): which bits it
// offers, its three forms of the working copy in step, its limits, and the editor's double click
// and command 32842 that open it and write what it confirms.
#include "WritePathTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <bitset>

namespace {

using namespace writetest;

// The tests play the user inside the dialog's modal hook: it gets the dialog, types, presses and
// checks there, and hands back the result that the test then sees.
class DlgHexTest : public WritePathProject {
protected:
    // Runs the dialog on Pgg.ii of the fan with value and (optionally) the fan for named limits;
    // `act` plays the user and returns the dialog's result.
    int Run(int g, int i, std::uint16_t value, bool withDrive, const std::function<int(CDlgHex&)>& act)
    {
        CDlgHex::SetModalHook(act);
        CDlgHex dialog;
        // The parameter goes in as one number, group in the upper 16 bits and index in the lower:
        // P00.09 is 9, P05.00 would be 0x50000.
        dialog.SetData(value, (g << 16) | i, QStringLiteral("VQ7400"), QStringLiteral("2.90"));
        if (withDrive)
            dialog.SetMachine(Drive(1));
        const int result = dialog.DoModal();
        // The hook is static and act usually captures locals of the calling test by reference, so
        // it is taken away before they go out of scope.
        CDlgHex::SetModalHook({});
        return result;
    }
    static std::string Bits(CDlgHex& d, bool modified, bool enabledOnly)
    {
        // Runs from bit 15 down to bit 0, so the string reads as a binary number: 0x0011 gives
        // "0000000000010001". With enabledOnly a '1' means the button can be pressed; otherwise it
        // is the first character of the button's text.
        std::string out;
        for (int b = CDlgHex::kBits - 1; b >= 0; --b) {
            QPushButton* button = modified ? d.ModifiedBit(b) : d.InitialBit(b);
            out += enabledOnly ? (button->isEnabled() ? '1' : '0') : button->text().toStdString().at(0);
        }
        return out;
    }
    static void Enter(QLineEdit* edit, const QString& text)
    {
        // With everything selected, the first key replaces the old text. Typing nothing would
        // leave that text in place, so an empty text needs the Backspace. Real key events also
        // pass the edit's validator, which setText would bypass.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
};

TEST_F(DlgHexTest, TheModifiedRowOffersTheBitsUpToTheHighestBitOfTheUpperLimit)
{
    // P00.02 is itself the upper limit of P00.03, so its value must have arrived before the dialog
    // looks the limit up.
    ASSERT_TRUE(WaitForValue(Drive(1), 0, 2, 0x03FF));
    // The highest set bit of the limit decides how many buttons work: 255 ends at bit 7 and gives
    // eight, 0x03FF ends at bit 9 and gives ten, and 0 gives none.
    const struct {
        int index;
        bool withDrive;
        const char* enabled; // bits 15 .. 0
        bool readOnly;
        const char* why;
    } cases[] = {
        {9, true, "0000000011111111", false, "upper limit 255"},
        {10, true, "0000000000000000", false, "upper limit 0"},
        {3, true, "0000001111111111", false, "upper limit P00.02, stored 0x03FF"},
        {3, false, "0000000000000000", false, "upper limit P00.02 without a drive"},
        {2, true, "1111111111111111", false, "upper limit 65535"},
        {4, true, "0000000000000000", true, "read-only"},
    };
    for (const auto& c : cases) {
        Run(0, c.index, 0x0011, c.withDrive, [&](CDlgHex& d) {
            EXPECT_EQ(Bits(d, true, true), c.enabled) << c.why;
            EXPECT_EQ(Bits(d, false, true), "0000000000000000") << c.why;
            EXPECT_EQ(Bits(d, false, false), "0000000000010001") << c.why;
            // The limit governs only which bits can be pressed, not what is shown: 0x0011 appears
            // in full even where the upper limit is 0.
            EXPECT_EQ(Bits(d, true, false), "0000000000010001") << c.why;
            EXPECT_EQ(d.ModifiedDecimal()->isReadOnly(), c.readOnly) << c.why;
            EXPECT_EQ(d.ModifiedHex()->isReadOnly(), c.readOnly) << c.why;
            EXPECT_EQ(d.InitialDecimal()->text(), "17");
            EXPECT_EQ(d.InitialHex()->text(), "11");
            return QDialog::Rejected;
        });
    }
}

TEST_F(DlgHexTest, DecimalHexadecimalAndBitsStayInStep)
{
    // P00.02 has the upper limit 65535, so all sixteen buttons work and bit 15 can be clicked
    // further down.
    Run(0, 2, 0x0011, true, [&](CDlgHex& d) {
        d.show();
        const struct {
            bool hex;
            const char* typed;
            unsigned value;
            const char* decimal;
            const char* hexText;
        } steps[] = {
            {false, "70000", 4464, "4464", "1170"},   // the low 16 bits
            {true, "1ABCD", 0xABCD, "43981", "ABCD"}, // the last four digits
            {true, "ab", 0xAB, "171", "AB"},          // capitals
            {false, "", 0, "0", "0"},                 // cleared
            {true, "12", 0x12, "18", "12"},
            {true, "", 0, "0", "0"},
        };
        // One dialog goes through all steps, each starting from the value the last one left. The
        // edit typed into is checked too, because its own text is rewritten: 70000 - 65536 = 4464
        // replaces the typed digits.
        for (const auto& s : steps) {
            Enter(s.hex ? d.ModifiedHex() : d.ModifiedDecimal(), QString::fromLatin1(s.typed));
            EXPECT_EQ(d.GetValue(), s.value) << s.typed;
            EXPECT_EQ(d.ModifiedDecimal()->text(), s.decimal) << s.typed;
            EXPECT_EQ(d.ModifiedHex()->text(), s.hexText) << s.typed;
            EXPECT_EQ(Bits(d, true, false), std::bitset<16>(s.value).to_string()) << s.typed;
        }
        // Keys and pasted text that are no digits of the edit are refused.
        QTest::keyClicks(d.ModifiedHex(), QStringLiteral("g-"));
        // The "a" is a digit in the hexadecimal edit but not in this one.
        QTest::keyClicks(d.ModifiedDecimal(), QStringLiteral("a.-"));
        // The last step left 0, so a single key that got through would show here.
        EXPECT_EQ(d.GetValue(), 0u);
        QGuiApplication::clipboard()->setText(QStringLiteral("1z"));
        d.ModifiedHex()->selectAll();
        d.ModifiedHex()->paste();
        // The paste is refused as a whole: the "1" is not kept, and the selected "0" stays.
        EXPECT_EQ(d.ModifiedHex()->text(), "0");
        QGuiApplication::clipboard()->setText(QStringLiteral("fe"));
        d.ModifiedHex()->selectAll();
        d.ModifiedHex()->paste();
        EXPECT_EQ(d.ModifiedHex()->text(), "FE");
        EXPECT_EQ(d.GetValue(), 0xFEu);
        // A bit button inverts its bit.
        QTest::mouseClick(d.ModifiedBit(15), Qt::LeftButton);
        // Bit 15 is 0x8000, which added to 0xFE makes 0x80FE; the initial value keeps its 0x11.
        EXPECT_EQ(d.GetValue(), 0x80FEu);
        EXPECT_EQ(d.ModifiedHex()->text(), "80FE");
        EXPECT_EQ(d.InitialHex()->text(), "11");
        return QDialog::Rejected;
    });
}

TEST_F(DlgHexTest, OkTakesOnlyValuesWithinTheInclusiveLimitsAndEnterIsOk)
{
    const QString outside = Text("IDS_CDlgHex_str1");
    // 255 is the upper limit of P00.09 itself and 256 the first value past it.
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"255", true}, {"0", true}, {"256", false}};
    for (const auto& c : cases) {
        // The message box keeps its list across the cases, so each case checks only by how much
        // the list grew.
        const size_t asked = app->box.Asked().size();
        const int result = Run(0, 9, 0x0011, true, [&](CDlgHex& d) {
            d.show();
            Enter(d.ModifiedDecimal(), QString::fromLatin1(c.typed));
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
            EXPECT_EQ(d.isVisible(), !c.accepted) << c.typed;
            // A refused OK leaves the dialog open and its result at Rejected, the value it starts
            // with.
            return d.result();
        });
        EXPECT_EQ(result == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(app->box.Asked().size(), asked + (c.accepted ? 0 : 1)) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(app->box.Asked().back().text, outside);
        }
    }
    // Enter in an edit is the OK button.
    const int result = Run(0, 9, 0x0011, true, [&](CDlgHex& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        // FF is 255, the highest value this parameter takes.
        Enter(d.ModifiedHex(), QStringLiteral("FF"));
        QTest::keyClick(d.ModifiedHex(), Qt::Key_Return);
        return d.result();
    });
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(DlgHexTest, TheEditorOpensItOnAHexadecimalValueAndWritesWhatItConfirms)
{
    CMachine* fan = Drive(1);
    // The value expected after the toggle is built on this one, so it must have been read first:
    // 0x03FF with bit 15 inverted is 0x83FF.
    ASSERT_TRUE(WaitForValue(fan, 0, 2, 0x03FF));
    OpenEditor(1);
    int opened = 0;
    CDlgHex::SetModalHook([&](CDlgHex& d) {
        ++opened;
        d.ToggleBit(15);
        d.OnBnClickedOk();
        return d.result();
    });
    DoubleClick(editor->ItemOf(0, 2), CFormviewParaEdit::kValueColumn);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(fan->GetValue(0, 2), 0x83FF);
    ASSERT_EQ(RecordsOf(fan).size(), 1u);
    // A record names its parameter by the same packed number, so P00.02 is plain 2.
    EXPECT_EQ(RecordsOf(fan).back().code, 2);
    EXPECT_EQ(RecordsOf(fan).back().newRaw, 0x83FF);
    EXPECT_EQ(RecordsOf(fan).back().oldRaw, 0x03FF);
    EXPECT_TRUE(Painted(0, 2));
    EXPECT_TRUE(views.calls.empty()); // only the editor's own cell
    EXPECT_TRUE(DriveHolds(fan, 0, 2, 0x83FF));

    // A double click elsewhere in the row, or on a read-only value, opens nothing.
    DoubleClick(editor->ItemOf(0, 2), 2);
    // P00.04 is the read-only parameter of the first test.
    DoubleClick(editor->ItemOf(0, 4), CFormviewParaEdit::kValueColumn);
    EXPECT_EQ(opened, 1);

    // Command 32842 on a whole decimal value; a value kept as it was writes nothing.
    CDlgHex::SetModalHook([&](CDlgHex& d) {
        // This hook serves both commands below: it enters 17 each time, which changes the value
        // the first time and leaves it alone the second.
        ++opened;
        Enter(d.ModifiedDecimal(), QStringLiteral("17"));
        d.OnBnClickedOk();
        return d.result();
    });
    // The command carries no parameter of its own, so the click picks P05.00 for it beforehand.
    Click(editor->ItemOf(5, 0), CFormviewParaEdit::kValueColumn);
    editor->OnCommand(ID_PARA_MULTI_RADIX);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(fan->GetValue(5, 0), 17);
    EXPECT_EQ(RecordsOf(fan).size(), 2u);
    EXPECT_EQ(RecordsOf(fan).back().code, (5 << 16) | 0);
    EXPECT_TRUE(Painted(5, 0));
    editor->OnCommand(ID_PARA_MULTI_RADIX);
    EXPECT_EQ(opened, 3);
    // The dialog opened and was confirmed again, but 17 was already the value, so the count stays
    // at two.
    EXPECT_EQ(RecordsOf(fan).size(), 2u);
}

} // namespace
