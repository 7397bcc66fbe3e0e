// The value-entry dialog with a real window on the offscreen platform: typed text, OK and the
// scripted messages of a refused value.
#include "DlgSetHex.h"
#include "KXMessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One entry typed into the dialog. The upper limit comes before the lower one, in the order
// setLimit takes them, and why is printed when a check fails.
struct Entry {
    int type;
    double max, min;
    const char* typed;
    bool taken;
    const char* value; // GetValue when taken
    const char* why;
};

TEST(DlgSetHex, OkTakesANumberOfItsTypeWithinTheLimitsAndElseSaysSoAndStaysOpen)
{
    // Accepted hexadecimal comes back in capitals with the prefix added if it was missing: "ab"
    // gives "0XAB". The limits are inclusive, as -100 shows, and 0x100 is 256, one above 0xFF.
    const Entry entries[] = {
        {CDlgSetHex::kTypeDecimal, 100, 0, "12.5", true, "12.5", "a decimal within the limits"},
        {CDlgSetHex::kTypeDecimal, 100, 0, " 7 ", true, "7", "blanks around it go"},
        {CDlgSetHex::kTypeDecimal, 100, -100, "-100", true, "-100", "the lower limit itself"},
        {CDlgSetHex::kTypeDecimal, 100, 0, "100.01", false, "", "above the upper limit"},
        {CDlgSetHex::kTypeDecimal, 100, 0, "-1", false, "", "below the lower limit"},
        {CDlgSetHex::kTypeDecimal, 100, 0, "1,5", false, "", "no decimal comma"},
        {CDlgSetHex::kTypeDecimal, 100, 0, "", false, "", "nothing typed"},
        {CDlgSetHex::kTypeHex, 0xFFFF, 0, "0x1f", true, "0X1F", "hexadecimal with its prefix"},
        {CDlgSetHex::kTypeHex, 0xFFFF, 0, "ab", true, "0XAB", "hexadecimal digits alone"},
        {CDlgSetHex::kTypeHex, 0xFF, 0, "0x100", false, "", "above the upper limit"},
        {CDlgSetHex::kTypeHex, 0xFFFF, 0, "0xG1", false, "", "no hexadecimal digit"},
    };
    for (const Entry& e : entries) {
        // New for each entry, so the count below covers this entry alone: one message when
        // refused, none when taken.
        CScriptedMessageBox box;
        CMessageBoxScope scope(&box);
        CDlgSetHex dlg;
        dlg.setType(e.type);
        dlg.setLimit(e.max, e.min);
        // Shown without a modal loop, so the typing and the click run in line. A dialog still open
        // has the result Rejected, which is how a refused value reads below.
        dlg.show();
        QTest::keyClicks(dlg.ValueEdit(), QString::fromLatin1(e.typed));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, e.taken) << e.why;
        EXPECT_EQ(dlg.isVisible(), !e.taken) << e.why;
        EXPECT_EQ(box.Asked().size(), e.taken ? 0u : 1u) << e.why;
        if (e.taken) {
            EXPECT_EQ(dlg.GetValue(), QString::fromLatin1(e.value)) << e.why;
        }
    }
}

TEST(DlgSetHex, TheModalHookAnswersInPlaceOfAUser)
{
    // The hook still goes through OnOK, so the 3 is checked against the limits 0 to 10 like typed
    // text.
    CDlgSetHex::SetModalHook([](CDlgSetHex& dlg) {
        dlg.ValueEdit()->setText(QStringLiteral("3"));
        return dlg.OnOK() ? QDialog::Accepted : QDialog::Rejected;
    });
    CDlgSetHex dlg;
    dlg.setLimit(10, 0);
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetValue(), QStringLiteral("3"));
    // The hook is static and would go on answering for later dialogs in the same process.
    CDlgSetHex::SetModalHook(nullptr);
}

} // namespace
