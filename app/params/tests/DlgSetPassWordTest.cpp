// The drive password dialog against a simulated KV300 and VQ7400 whose parameters are locked by a
// password: what it takes as a password, the register the password reaches on each model (the
// drive opens its parameters once it gets the right one), a write the link does not take, no drive,
// and the editor's double click on the password input.
#include "WritePathTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using namespace writetest;

class DlgSetPassWordTest : public WritePathProject {
protected:
    DlgSetPassWordTest()
    {
        pumpDrive = "KV300:1.00,name=pump,ip=127.0.0.2,password=4321";
        fanDrive = "VQ7400:2.00,name=fan,ip=127.0.0.3,password=4321";
        fanVersion = "2.00";
    }
    // Types both entries and presses OK; true when the dialog ended.
    static bool Confirm(CDlgSetPassWord& d, const char* password, const char* confirm)
    {
        d.PasswordEdit()->clear();
        d.ConfirmEdit()->clear();
        QTest::keyClicks(d.PasswordEdit(), QString::fromLatin1(password));
        QTest::keyClicks(d.ConfirmEdit(), QString::fromLatin1(confirm));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        return d.result() == QDialog::Accepted;
    }
    // Whether the drive answers a read of Pgg.ii with its value (true) or refuses it as locked by
    // a password (false).
    bool ParametersOpen(CMachine* m, int g, int i)
    {
        const int reg = m->IndexToAddress(g, i);
        const std::int64_t locked = (static_cast<std::int64_t>(reg) << 16) | m->GetModelRow()->pswFaultCode;
        messages->Clear();
        m->SetValue(g, i, 0xBEEF);
        m->ReadBlock(reg, 0, 1);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m->GetValue(g, i) != 0xBEEF || messages->Count(WM_MACHINE_COMM_ERROR, m, locked) > 0; },
            kWaitMs));
        return m->GetValue(g, i) != 0xBEEF;
    }
};

TEST_F(DlgSetPassWordTest, EntriesMustAgreeAsTypedAndLieWithin16Bits)
{
    CMachine* pump = Drive(0);
    const int reg = pump->IndexToAddress(6, 0);
    ASSERT_EQ(reg, pump->GetPasswordAddress());
    const QString differ = Text("IDS_CDlgSetPassWord_str1");
    const QString range = Text("IDS_CDlgSetPassWord_str2");
    const struct {
        const char* password;
        const char* confirm;
        const QString* message;
        int written; // -1: nothing
    } cases[] = {
        {"00012", "12", &differ, -1},       {"65536", "65536", &range, -1}, {"99999999999", "99999999999", &range, -1},
        {"1a2", "12", nullptr, 12}, // the letter never reaches the edit
        {"65535", "65535", nullptr, 65535}, {"", "", nullptr, 0},
    };
    for (const auto& c : cases) {
        CDlgSetPassWord dialog;
        dialog.SetMachine(pump);
        dialog.show();
        const size_t asked = app->box.Asked().size();
        const size_t sent = writes->To(pump, reg).size();
        const bool closed = Confirm(dialog, c.password, c.confirm);
        EXPECT_EQ(closed, c.written >= 0) << c.password;
        EXPECT_EQ(dialog.isVisible(), !closed) << c.password;
        if (c.message) {
            ASSERT_EQ(app->box.Asked().size(), asked + 1) << c.password;
            EXPECT_EQ(app->box.Asked().back().text, *c.message) << c.password;
        } else {
            EXPECT_EQ(app->box.Asked().size(), asked) << c.password;
        }
        const auto now = writes->To(pump, reg);
        ASSERT_EQ(now.size(), sent + (c.written >= 0 ? 1 : 0)) << c.password;
        if (c.written >= 0) {
            EXPECT_EQ(now.back().value, static_cast<unsigned>(c.written)) << c.password;
        }
    }
    // Pasted text that holds anything but digits is refused as a whole.
    CDlgSetPassWord dialog;
    QGuiApplication::clipboard()->setText(QStringLiteral("12 34"));
    dialog.PasswordEdit()->paste();
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    // The password is kept nowhere.
    EXPECT_TRUE(RecordsOf(pump).empty());
}

TEST_F(DlgSetPassWordTest, ThePasswordReachesThePasswordRegisterOfEachModel)
{
    const struct {
        int drive;
        int reg;
        int group, index; // a parameter the password locks
    } cases[] = {{0, 1536, 1, 1}, {1, 25861, 0, 5}};
    for (const auto& c : cases) {
        CMachine* m = Drive(c.drive);
        EXPECT_EQ(m->IndexToAddress(m->GetPasswordInput() >> 8, m->GetPasswordInput() & 0xFF), c.reg);
        EXPECT_FALSE(ParametersOpen(m, c.group, c.index)) << c.drive;
        const u16 before = m->GetValue(m->GetPasswordInput() >> 8, m->GetPasswordInput() & 0xFF);
        CDlgSetPassWord dialog;
        dialog.SetMachine(m);
        dialog.show();
        ASSERT_TRUE(Confirm(dialog, "4321", "4321"));
        ASSERT_FALSE(writes->To(m, c.reg).empty());
        EXPECT_EQ(writes->To(m, c.reg).back().value, 4321u);
        EXPECT_TRUE(ParametersOpen(m, c.group, c.index)) << c.drive;
        // The stored value of the password parameter is not the password.
        EXPECT_EQ(m->GetValue(m->GetPasswordInput() >> 8, m->GetPasswordInput() & 0xFF), before);
        EXPECT_TRUE(RecordsOf(m).empty());
    }
}

TEST_F(DlgSetPassWordTest, AWriteTheLinkDoesNotTakeKeepsTheDialogOpenAndNoDriveWritesNothing)
{
    CMachine* pump = Drive(0);
    pump->Disconnect();
    messages->Clear();
    {
        CDlgSetPassWord dialog;
        dialog.SetMachine(pump);
        dialog.show();
        EXPECT_FALSE(Confirm(dialog, "4321", "4321"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages->Count(WM_MACHINE_COMM_ERROR, pump, NotQueued(1536)), 1);
    }
    {
        CDlgSetPassWord dialog;
        dialog.show();
        EXPECT_TRUE(Confirm(dialog, "7", "7"));
    }
    EXPECT_TRUE(writes->To(pump, 1536).empty());
    EXPECT_TRUE(writes->To(Drive(1), 25861).empty());
}

TEST_F(DlgSetPassWordTest, TheEditorOpensItOnADoubleClickOfThePasswordInput)
{
    OpenEditor(0);
    int opened = 0;
    CDlgSetPassWord::SetModalHook([&](CDlgSetPassWord& d) {
        ++opened;
        d.show();
        return Confirm(d, "4321", "4321") ? QDialog::Accepted : QDialog::Rejected;
    });
    // A click on the value opens no editor; the double click opens the dialog.
    Click(editor->ItemOf(6, 0), CFormviewParaEdit::kValueColumn);
    EXPECT_EQ(tree->Data().Column(CFormviewParaEdit::kValueColumn)->editMode, 0u);
    DoubleClick(editor->ItemOf(6, 4), CFormviewParaEdit::kValueColumn); // read-only
    EXPECT_EQ(opened, 0);
    DoubleClick(editor->ItemOf(6, 0), CFormviewParaEdit::kValueColumn);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(writes->To(Drive(0), 1536).empty());
    EXPECT_TRUE(ParametersOpen(Drive(0), 1, 1));
    EXPECT_TRUE(RecordsOf(Drive(0)).empty());
}

} // namespace
