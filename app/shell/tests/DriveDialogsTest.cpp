// The chooser of the drive search and the add-drive dialog with real widgets on the offscreen
// platform, without links: the chooser's renaming, version choice and OK; the add-drive dialog's
// model list, layouts, handlers and the refusals and acceptances of its OK.
#include "DriveDialogsTestSupport.h"
#include "FindMachineDlg.h"
#include "IPAddressCtrl.h"
#include "NewMachineDlg.h"
#include "support/QtDialogTestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

KIVORA_QT_TEST_MAIN()

namespace {

using drivetest::World;

// Expected texts are looked up by key in the shared world's language, so the tests do not repeat
// the translations.
QString T(const char* key) { return World::Get().Text(key); }

// The texts of the messages asked, in order.
std::vector<QString> Texts(const CScriptedMessageBox& box)
{
    std::vector<QString> out;
    for (const MsgRequest& r : box.Asked())
        out.push_back(r.text);
    return out;
}

// Replaces what a field holds by typing.
void Type(QLineEdit* edit, const QString& text)
{
    // Deleting and typing run the field's validator and change handlers at each key, which setText
    // would not do. Handlers therefore also see the states in between: typing 10 passes through an
    // empty field and 1.
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// Chooses an entry of a combo box as the user does.
void Choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    // An assertion in a helper only leaves the helper; the calling test goes on with the failure
    // recorded.
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so it is
    // emitted here for handlers that listen to it.
    emit combo->activated(i);
}

// ---------------------------------------------------------------------------------------------
// The chooser

tagConverterInfo Found(const std::string& name, const std::string& model, int commType, u32 ip, int port, int station,
                       const std::string& version = "110")
{
    tagConverterInfo r;
    r.strModel = model;
    r.strVersion = version;
    r.strName = name;
    r.nCommType = commType;
    // The record keeps the address signed: 0xC0A8000A becomes negative but keeps its bits, and a
    // cast back to u32 restores it.
    r.dwIP = static_cast<int32_t>(ip);
    r.nComPort = port;
    r.nStation = station;
    r.nDataPort = 6000;
    r.nOsciPort = 6001;
    r.nBaud = 19200;
    r.nDataBits = 8;
    r.nStopBits = 1;
    r.cParity = 'e';
    return r;
}

class Chooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        World::Get();
        // The text that stands for a model nobody identified. The third record uses it as its
        // model and as the start of its name.
        unknown = T("IDS_CMachine_str47").toStdString();
        found = {Found("KV300-110-5", "KV300", COMM_TYPE_ETHERNET_UDP, 0xC0A8000A, 0, 0),
                 Found("KV300-110-6", "KV300", COMM_TYPE_SERIAL, 0, 3, 4),
                 Found(unknown + "-V1.00-7", unknown, COMM_TYPE_MODBUS_TCP, 0x0A000005, 0, 3)};
    }
    void Open()
    {
        dlg = std::make_unique<CFindMachineDlg>(World::Get().Lan());
        dlg->SetFoundList(found, QStringLiteral("KV300"));
        dlg->show();
        // The tests click at positions taken from the list's cells, so the window has to be really
        // up first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    CTreeListCtrl& List() { return dlg->TreeList(); }
    QPoint At(int row, int column)
    {
        RECT r;
        EXPECT_EQ(List().GetItemRect(dlg->ItemOf(row), column, &r, 0x81), 1);
        // Three pixels inside the cell's left edge and halfway down, in the coordinates of the
        // viewport that receives the clicks.
        return QPoint(r.left + 3, (r.top + r.bottom) / 2);
    }
    // A click and then the double click, as a mouse does it: the cell's editor opens.
    void DoubleClick(int row, int column)
    {
        const QPoint at = At(row, column);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, at);
    }
    // Types a new name into column 1 and commits it with Return. The editor has to be closed
    // afterwards whether the name was taken or refused, so callers can read the cell at once.
    void Rename(int row, const QString& text)
    {
        DoubleClick(row, 1);
        // The cast gives null both when no editor opened and when it is of another kind.
        auto* edit = qobject_cast<QLineEdit*>(List().GetEditControl());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_EQ(List().GetEditControl(), nullptr);
    }
    QString Cell(int row, int column) { return List().GetItemText(dlg->ItemOf(row), column); }

    std::string unknown;
    std::vector<tagConverterInfo> found;
    // Messages go to this box while the scope lives. The order matters: members die in reverse, so
    // the dialog goes first, then the scope, then the box it points to.
    CScriptedMessageBox box;
    CMessageBoxScope scope{&box};
    std::unique_ptr<CFindMachineDlg> dlg;
};

TEST_F(Chooser, ListsTheFoundDrivesAndTicksThoseWithAnIdentifiedModel)
{
    Open();
    EXPECT_EQ(dlg->windowTitle(), T("IDD425_Title"));
    EXPECT_EQ(dlg->OkButton()->text(), T("IDD425_1"));
    EXPECT_EQ(dlg->CancelButton()->text(), T("IDD425_2"));
    ASSERT_EQ(List().GetColumnCount(), 6);
    const std::vector<std::vector<QString>> rows = {
        {"1", "KV300-110-5", "KV300", "110", T("IDS_CFindMachineDlg_str4"), "192.168.0.10"},
        {"2", "KV300-110-6", "KV300", "110", T("IDS_CFindMachineDlg_str5"), "COM3--4"},
        {"3", QString::fromStdString(unknown) + "-V1.00-7", QString::fromStdString(unknown), "110", "Modbus-TCP",
         "Modbus-TCP-10.0.0.5-3"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(Cell(r, c), rows[r][c]) << r << "," << c;
    // The third drive is listed like the others but starts without a tick, because its model is
    // not identified.
    EXPECT_TRUE(List().GetCheck(dlg->ItemOf(0)));
    EXPECT_TRUE(List().GetCheck(dlg->ItemOf(1)));
    EXPECT_FALSE(List().GetCheck(dlg->ItemOf(2)));
    EXPECT_TRUE(drivetest::FitsSmallScreen(*dlg));
}

TEST_F(Chooser, RenamingRefusesAndRestoresOrTrimsAndKeeps)
{
    struct Case {
        const char* label;
        QString typed;
        QString shown;    // the cell afterwards
        std::string kept; // the record's name afterwards
        // The message expected, or null when the name is kept or restored without one.
        const char* message;
    };
    // Names are trimmed before they are judged, so "  KV300-110-6 " still collides with the second
    // drive and " .. " counts as two dots. Blanks alone bring the old name back without a message.
    const std::vector<Case> cases = {
        {"another found drive's name", "KV300-110-6", "KV300-110-5", "KV300-110-5", "IDS_CFindMachineDlg_str9"},
        {"the same after trimming", "  KV300-110-6 ", "KV300-110-5", "KV300-110-5", "IDS_CFindMachineDlg_str9"},
        {"a question mark", "Pump?", "KV300-110-5", "KV300-110-5", "IDS_CNewProjectDlg_str5"},
        {"two dots", " .. ", "KV300-110-5", "KV300-110-5", "IDS_CNewProjectDlg_str5"},
        {"blanks only", "   ", "KV300-110-5", "KV300-110-5", nullptr},
        {"blanks around", "  Pump 1  ", "Pump 1", "Pump 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new dialog filled from the fixture's records, so the first row starts
        // as KV300-110-5 again whatever the case before did.
        Open();
        Rename(0, c.typed);
        EXPECT_EQ(Cell(0, 1), c.shown);
        EXPECT_EQ(dlg->GetFoundInfos()[0].strName, c.kept);
        if (c.message) {
            EXPECT_EQ(Texts(box), std::vector<QString>{T(c.message)});
        } else {
            EXPECT_TRUE(box.Asked().empty());
        }
        dlg.reset();
        // Assigned in place and not replaced by another object: the scope holds this box's
        // address.
        box = CScriptedMessageBox();
    }
}

TEST_F(Chooser, AnotherVersionReplacesTheOldOneInTheName)
{
    // A name without a version in it, to show that changing the version does not touch it.
    found[1].strName = "Fan";
    Open();
    for (int row : {0, 1}) {
        // Column 3 holds the version; a double click opens its list as the cell's editor.
        DoubleClick(row, 3);
        auto* combo = qobject_cast<QComboBox*>(List().GetEditControl());
        ASSERT_NE(combo, nullptr) << row;
        combo->hidePopup();
        // The versions loaded for the model, newest first.
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), "110");
        EXPECT_EQ(combo->itemText(1), "100");
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QTest::keyClick(combo, Qt::Key_Return);
        EXPECT_EQ(Cell(row, 3), "100");
        EXPECT_EQ(dlg->GetFoundInfos()[row].strVersion, "100");
    }
    // The old version inside the name is swapped for the new one: KV300-110-5 becomes KV300-100-5.
    EXPECT_EQ(Cell(0, 1), "KV300-100-5");
    EXPECT_EQ(dlg->GetFoundInfos()[0].strName, "KV300-100-5");
    EXPECT_EQ(Cell(1, 1), "Fan") << "a name without the old version stays";
    EXPECT_EQ(dlg->GetFoundInfos()[1].strName, "Fan");
    // An unidentified model has no versions: its version is no drop-down.
    DoubleClick(2, 3);
    // Null covers both possible outcomes here, no editor at all or one that is not a drop-down.
    EXPECT_EQ(qobject_cast<QComboBox*>(List().GetEditControl()), nullptr);
}

TEST_F(Chooser, OkRefusesAnUnidentifiedDriveAndAsksWhenNoneIsTicked)
{
    Open();
    // The first two rows are still ticked from opening. One unidentified drive among the ticked
    // ones is enough to refuse the whole OK.
    List().SetCheck(dlg->ItemOf(2), true);
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(Texts(box), std::vector<QString>{T("IDS_CFindMachineDlg_str6")});
    EXPECT_TRUE(dlg->isVisible());

    // Nothing ticked: a No keeps the chooser open, a Yes closes it with no drive.
    for (int r = 0; r < 3; ++r)
        List().SetCheck(dlg->ItemOf(r), false);
    // The answer is queued before the click, because the message is asked and answered while the
    // click is being handled.
    box.Then(MsgAnswer::No);
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible());
    box.Then(MsgAnswer::Yes);
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    // Accepted does not imply a drive: after a Yes the chosen count is 0, so a caller has to look
    // at the count too.
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->GetChosenCount(), 0);
    EXPECT_EQ(Texts(box), (std::vector<QString>{T("IDS_CFindMachineDlg_str6"), T("IDS_CFindMachineDlg_str8"),
                                                T("IDS_CFindMachineDlg_str8")}));
    // Message 0 is the earlier refusal; message 1 is the first question about having nothing
    // ticked.
    EXPECT_EQ(box.Asked()[1].buttons, MsgButtons::YesNo);
}

TEST_F(Chooser, OkHandsBackTheTickedDrivesInListOrder)
{
    Open();
    Rename(1, "Fan");
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(box.Asked().empty());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Three drives were found but only the two ticked at opening come back.
    ASSERT_EQ(dlg->GetChosenCount(), 2);
    EXPECT_EQ(dlg->GetChosenInfos()[0].strName, "KV300-110-5");
    EXPECT_EQ(dlg->GetChosenInfos()[1].strName, "Fan");
    // The station shows that the renamed record kept its other fields.
    EXPECT_EQ(dlg->GetChosenInfos()[1].nStation, 4);
}

TEST(ChooserNames, IsValidNameRefusesTheTenCharactersAndWhatTheProjectCannotStore)
{
    // After the ten forbidden characters come names that are nothing but dots, also with blanks
    // around them, and then a tab, an ampersand and a caret.
    for (const char* bad :
         {"a,b", "a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", ".", "..", " .. ", "a\tb", "&", "^"})
        EXPECT_FALSE(CFindMachineDlg::IsValidName(QString::fromUtf8(bad))) << bad;
    // Dots are refused only when they make up the whole name, so "a..b" passes; blanks at the ends
    // and non-ASCII letters are fine too.
    for (const char* good : {"Pump 1", "a..b", " Pump ", "泵-1", "KV300-110-5"})
        EXPECT_TRUE(CFindMachineDlg::IsValidName(QString::fromUtf8(good))) << good;
}

// ---------------------------------------------------------------------------------------------
// The add-drive dialog

class AddDialog : public ::testing::Test {
protected:
    // The number has to match the variable set in SetUp, since the tests choose the port by the
    // text COM77.
    static constexpr int kPort = 77;
    void SetUp() override
    {
        World::Get();
        // A character device that is present: COM77 is listed.
        setenv("KIVORA_COM77", "/dev/null", 1);
    }
    // The environment belongs to the whole process; left set, the port would also appear in tests
    // that run later.
    void TearDown() override { unsetenv("KIVORA_COM77"); }
    // maxNum is the running number that ends the suggested name, as in KV300-110-5, and an
    // accepted drive raises it by one.
    void Open(int maxNum = 5)
    {
        dlg = std::make_unique<CNewMachineDlg>(World::Get().Lan());
        dlg->SetMaxNum(maxNum);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    QStringList Items(QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    void Ok() { QTest::mouseClick(dlg->OkButton(), Qt::LeftButton); }

    CScriptedMessageBox box;
    CMessageBoxScope scope{&box};
    std::unique_ptr<CNewMachineDlg> dlg;
};

TEST_F(AddDialog, ListsTheModelsByTextAndOffersModbusTcpForTheVq170Only)
{
    Open();
    EXPECT_EQ(dlg->windowTitle(), T("IDS_MENU_OPERATE_ADD"));
    const QString rectifier = T("IDS_RECTIFIER_VQ610");
    QStringList models = {"KV300", "uMPX", "VQ170", "VQ7400", rectifier};
    // QString sorts by character code, so capitals come before small letters: KV300, VQ170, VQ7400
    // and then uMPX, with the translated rectifier name wherever its characters put it.
    std::sort(models.begin(), models.end());
    EXPECT_EQ(Items(dlg->ModelCombo()), models);
    EXPECT_EQ(dlg->ModelCombo()->currentIndex(), 0);
    EXPECT_EQ(Items(dlg->CommTypeCombo()), (QStringList{"COM", "Enternet"}));
    // Versions newest first; the name follows the model, version and running number.
    Choose(dlg->ModelCombo(), "KV300");
    EXPECT_EQ(Items(dlg->VersionCombo()), (QStringList{"110", "100"}));
    EXPECT_EQ(dlg->NameEdit()->text(), "KV300-110-5");

    Choose(dlg->ModelCombo(), "VQ170");
    EXPECT_EQ(Items(dlg->CommTypeCombo()), (QStringList{"COM", "Enternet", "Modbus-TCP"}));
    // Leaves another value in the station field, so the 1 seen after the switch must come from the
    // switch itself.
    Type(dlg->TcpStation(), "9");
    Choose(dlg->CommTypeCombo(), "Modbus-TCP");
    EXPECT_EQ(dlg->TcpStation()->text(), "1") << "every switch to Modbus-TCP starts at station 1";
    EXPECT_EQ(dlg->DataPortCombo()->currentText(), "502");
    EXPECT_EQ(dlg->Label(1207)->text(), QString::fromUtf8("设备地址:"));
    // KV300 has no Modbus-TCP, so changing the model while that link is chosen has to fall back to
    // COM and bring back the serial fields and label with it.
    Choose(dlg->ModelCombo(), "KV300");
    EXPECT_EQ(Items(dlg->CommTypeCombo()), (QStringList{"COM", "Enternet"}));
    EXPECT_EQ(dlg->CommTypeCombo()->currentText(), "COM");
    EXPECT_TRUE(dlg->StartStation()->isVisible()) << "the serial layout again";
    EXPECT_EQ(dlg->Label(1207)->text(), T("IDD421_1207"));
}

TEST_F(AddDialog, EachLinkKindShowsItsOwnFieldsAndFitsASmallScreen)
{
    Open();
    // The one model that offers all three links, so a single dialog can go through every layout.
    Choose(dlg->ModelCombo(), "VQ170");
    struct Layout {
        const char* kind;
        // Fields that must be visible for this link. The lists name only what is checked; a widget
        // found in neither is left open.
        std::vector<QWidget*> shown;
        std::vector<QWidget*> hidden;
        const char* label1167;
    };
    const std::vector<Layout> layouts = {
        {"COM",
         {dlg->StartStation(), dlg->EndStation(), dlg->ComPortCombo(), dlg->BaudCombo(), dlg->ParityCombo(),
          dlg->DataBitsCombo(), dlg->StopBitsCombo(), dlg->MultiRadio(), dlg->Label(1169), dlg->Label(1170)},
         {dlg->StartIp(), dlg->EndIp(), dlg->TcpStation(), dlg->DataPortCombo(), dlg->OsciPortCombo()},
         "IDS_CMachine_str33"},
        {"Enternet",
         {dlg->StartIp(), dlg->EndIp(), dlg->DataPortCombo(), dlg->OsciPortCombo(), dlg->MultiRadio(),
          dlg->Label(1168)},
         {dlg->StartStation(), dlg->EndStation(), dlg->TcpStation(), dlg->ComPortCombo(), dlg->BaudCombo(),
          dlg->ParityCombo(), dlg->DataBitsCombo(), dlg->StopBitsCombo(), dlg->Label(1169), dlg->Label(1170)},
         "IDS_CMachine_str35"},
        {"Modbus-TCP",
         {dlg->StartIp(), dlg->TcpStation(), dlg->DataPortCombo(), dlg->SingleRadio()},
         {dlg->EndIp(), dlg->StartStation(), dlg->EndStation(), dlg->ComPortCombo(), dlg->BaudCombo(),
          dlg->OsciPortCombo(), dlg->MultiRadio(), dlg->Label(1168), dlg->Label(1169), dlg->Label(1170)},
         "IDS_CMachine_str35"},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.kind);
        Choose(dlg->CommTypeCombo(), QString::fromLatin1(l.kind));
        // Lets the layout settle after the switch, before visibility and size are read.
        QApplication::processEvents();
        for (QWidget* w : l.shown)
            EXPECT_TRUE(w->isVisible()) << w->property("ctrlId").toInt();
        for (QWidget* w : l.hidden)
            EXPECT_FALSE(w->isVisible()) << w->property("ctrlId").toInt();
        EXPECT_EQ(dlg->Label(1167)->text(), T(l.label1167));
        EXPECT_TRUE(drivetest::FitsSmallScreen(*dlg));
    }
}

TEST_F(AddDialog, HandlersKeepStationsPortsAndAddressesInStep)
{
    Open();
    // Opening puts 1 into the start station, and the end station follows to stay one above it.
    EXPECT_EQ(dlg->EndStation()->text(), "2") << "set when the start station was set to 1";
    EXPECT_FALSE(dlg->EndStation()->isEnabled());
    QTest::mouseClick(dlg->MultiRadio(), Qt::LeftButton);
    EXPECT_TRUE(dlg->EndStation()->isEnabled());
    EXPECT_TRUE(dlg->EndIp()->isEnabled());

    // End station: follows a start that reaches it, except at 247.
    struct Stations {
        const char* end;
        const char* start;
        const char* endAfter;
    };
    // Typing a start of 9 against an end of 5 moves the end to 10, and a start equal to the end
    // moves it as well, 10 to 11. A start of 3 leaves 5 alone. With the end at 247 there is no
    // higher station to go to, so it stays.
    for (const Stations& s : {Stations{"5", "9", "10"}, Stations{"5", "3", "5"}, Stations{"247", "250", "247"},
                              Stations{"10", "10", "11"}}) {
        // The end goes in first. It may lie below the start left by the previous case, as 5 does
        // below 9, and is still kept as typed.
        Type(dlg->EndStation(), QString::fromLatin1(s.end));
        Type(dlg->StartStation(), QString::fromLatin1(s.start));
        EXPECT_EQ(dlg->EndStation()->text(), QString::fromLatin1(s.endAfter)) << s.end << " " << s.start;
    }

    // Port pairs.
    Choose(dlg->CommTypeCombo(), "Enternet");
    Choose(dlg->ModelCombo(), "VQ7400");
    EXPECT_EQ(dlg->DataPortCombo()->currentText(), "6000");
    EXPECT_EQ(dlg->OsciPortCombo()->currentText(), "6001");
    struct Ports {
        QComboBox* chosen;
        const char* entry;
        const char* data;
        const char* osci;
    };
    // The rows run in this order on one dialog, each from the ports the last one left. 6000 pairs
    // with 6001 and 100 with 101, from whichever side is chosen. 502 has no partner, so the other
    // port stays at 6001.
    for (const Ports& p :
         {Ports{dlg->OsciPortCombo(), "6001", "6000", "6001"}, Ports{dlg->DataPortCombo(), "502", "502", "6001"},
          Ports{dlg->OsciPortCombo(), "101", "100", "101"}, Ports{dlg->DataPortCombo(), "6000", "6000", "6001"},
          Ports{dlg->DataPortCombo(), "100", "100", "101"}}) {
        Choose(p.chosen, QString::fromLatin1(p.entry));
        EXPECT_EQ(dlg->DataPortCombo()->currentText(), p.data) << p.entry;
        EXPECT_EQ(dlg->OsciPortCombo()->currentText(), p.osci) << p.entry;
    }
    Choose(dlg->ModelCombo(), "KV300");
    EXPECT_EQ(dlg->DataPortCombo()->currentText(), "100");

    // IP addresses share their first three octets, whichever is typed.
    Choose(dlg->CommTypeCombo(), "Enternet");
    // 0xC0A80001 is 192.168.0.1.
    EXPECT_EQ(dlg->StartIp()->Address(), 0xC0A80001u);
    Type(dlg->StartIp()->Field(2), "7");
    EXPECT_EQ(dlg->EndIp()->Address(), 0xC0A80701u);
    Type(dlg->EndIp()->Field(3), "20");
    Type(dlg->EndIp()->Field(1), "10");
    EXPECT_EQ(dlg->StartIp()->Address(), 0xC00A0701u);
    EXPECT_EQ(dlg->EndIp()->Address(), 0xC00A0714u);
    // An octet above 255 is cut to 255 and not refused.
    Type(dlg->StartIp()->Field(3), "300");
    EXPECT_EQ(dlg->StartIp()->Field(3)->text(), "255");
    EXPECT_EQ(dlg->EndIp()->Address(), 0xC00A0714u) << "the last octet is each address's own";
}

TEST_F(AddDialog, TheNameFieldTakesNoneOfTheTenCharacters)
{
    Open();
    // The ten forbidden characters sit between eleven letters, and only the letters get through.
    Type(dlg->NameEdit(), "a,b\\c/d:e*f?g\"h<i>j|k");
    EXPECT_EQ(dlg->NameEdit()->text(), "abcdefghijk");
}

TEST_F(AddDialog, OkRefusesOrHandsBackOneRecord)
{
    using Setup = std::function<void(CNewMachineDlg&)>;
    auto name = [](const char* n) {
        // setText goes past the filter that typing meets, so forbidden characters reach the check
        // made by OK.
        return Setup([n](CNewMachineDlg& d) { d.NameEdit()->setText(QString::fromUtf8(n)); });
    };
    auto station = [](const char* s) {
        // Typed rather than set, so the handler that moves the end station runs as it does for a
        // user.
        return Setup([s](CNewMachineDlg& d) { Type(d.StartStation(), QString::fromLatin1(s)); });
    };
    auto ethernet = [](const Setup& more) {
        // The helper is captured by value because the returned function runs long after this call.
        // The link is chosen first, since the further steps work on its fields.
        return Setup([more](CNewMachineDlg& d) {
            Choose(d.CommTypeCombo(), "Enternet");
            more(d);
        });
    };
    auto modbusTcp = [](const char* unit) {
        return Setup([unit](CNewMachineDlg& d) {
            // The model comes first, because Modbus-TCP is not in the link list of the KV300 the
            // dialog opens with.
            Choose(d.ModelCombo(), "VQ170");
            Choose(d.CommTypeCombo(), "Modbus-TCP");
            d.StartIp()->SetAddress(0x0A000005);
            Type(d.TcpStation(), QString::fromLatin1(unit));
        });
    };
    auto multi = [](const Setup& more) {
        return Setup([more](CNewMachineDlg& d) {
            // Turns on the range, which also enables the end fields; it can be nested in the
            // Ethernet helper.
            QTest::mouseClick(d.MultiRadio(), Qt::LeftButton);
            more(d);
        });
    };
    auto none = Setup([](CNewMachineDlg&) {});
    struct Case {
        const char* label;
        Setup setup;
        const char* refusal; // null: accepted
        // Looks at the accepted record. Refused cases leave it empty, which is fine because it is
        // called only after an acceptance.
        std::function<void(const tagConverterInfo&)> check;
    };
    const std::vector<Case> cases = {
        {"the default serial drive", none, nullptr,
         [](const tagConverterInfo& r) {
             EXPECT_EQ(r.strName, "KV300-110-5");
             EXPECT_EQ(r.strModel, "KV300");
             EXPECT_EQ(r.strVersion, "110");
             EXPECT_EQ(r.nCommType, COMM_TYPE_SERIAL);
             // The loop chooses this port for each case before its setup runs.
             EXPECT_EQ(r.nComPort, kPort);
             EXPECT_EQ(r.nStation, 1);
             EXPECT_EQ(r.nBaud, 19200);
             EXPECT_EQ(r.cParity, 'e');
             EXPECT_EQ(r.nDataBits, 8);
             EXPECT_EQ(r.nStopBits, 1);
         }},
        {"a name with two dots inside", name("a..b"), nullptr,
         [](const tagConverterInfo& r) { EXPECT_EQ(r.strName, "a..b"); }},
        {"a name with blanks around", name("  Pump 1  "), nullptr,
         [](const tagConverterInfo& r) { EXPECT_EQ(r.strName, "Pump 1"); }},
        {"two dots", name(".."), "IDS_CNewProjectDlg_str5", {}},
        {"two dots with blanks around", name("  ..  "), "IDS_CNewProjectDlg_str5", {}},
        {"a question mark", name("Pump?"), "IDS_CNewProjectDlg_str5", {}},
        {"a control character", name("Pump\x01"), "IDS_CNewProjectDlg_str5", {}},
        {"blanks only", name("   "), "IDS_CMachine_str38", {}},
        {"no name", name(""), "IDS_CMachine_str38", {}},
        {"station 0", station("0"), "IDS_CMachine_str39", {}},
        {"station 1", station("1"), nullptr, [](const tagConverterInfo& r) { EXPECT_EQ(r.nStation, 1); }},
        {"station 247", station("247"), nullptr, [](const tagConverterInfo& r) { EXPECT_EQ(r.nStation, 247); }},
        {"station 248", station("248"), "IDS_CMachine_str39", {}},
        {"no COM port chosen",
         Setup([](CNewMachineDlg& d) { d.ComPortCombo()->setCurrentIndex(-1); }),
         "IDS_MENU_OPERATE_NOCOM",
         {}},
        {"Ethernet", ethernet([](CNewMachineDlg& d) { d.StartIp()->SetAddress(0x0A000009); }), nullptr,
         [](const tagConverterInfo& r) {
             EXPECT_EQ(r.nCommType, COMM_TYPE_ETHERNET_UDP);
             EXPECT_EQ(static_cast<u32>(r.dwIP), 0x0A000009u);
             // These are the KV300's ports, 100 and 101; the setup sets nothing but the address.
             EXPECT_EQ(r.nDataPort, 100);
             EXPECT_EQ(r.nOsciPort, 101);
         }},
        {"IP 0", ethernet([](CNewMachineDlg& d) { d.StartIp()->ClearAddress(); }), "IDS_CMachine_str40", {}},
        {"data port 0",
         ethernet([](CNewMachineDlg& d) { d.DataPortCombo()->setCurrentIndex(-1); }),
         "IDS_CMachine_str41",
         {}},
        {"Modbus-TCP unit 255", modbusTcp("255"), nullptr,
         [](const tagConverterInfo& r) {
             EXPECT_EQ(r.nCommType, COMM_TYPE_MODBUS_TCP);
             EXPECT_EQ(r.strModel, "VQ170");
             // Modbus-TCP takes units up to 255, while a serial station ends at 247; 256 is the
             // first unit refused.
             EXPECT_EQ(r.nStation, 255);
             EXPECT_EQ(r.nDataPort, 502);
             EXPECT_EQ(static_cast<u32>(r.dwIP), 0x0A000005u);
         }},
        {"Modbus-TCP unit 256", modbusTcp("256"), "IDS_CMachine_str39", {}},
        {"a range from station 5 to 3",
         multi([](CNewMachineDlg& d) {
             Type(d.EndStation(), "3");
             Type(d.StartStation(), "5");
             // Typing 5 as the start pushed the end from 3 up to 6, so 3 has to be typed again to
             // get a backward range.
             Type(d.EndStation(), "3");
         }),
         "IDS_CMachine_str44",
         {}},
        {"a range ending at station 0",
         multi([](CNewMachineDlg& d) { Type(d.EndStation(), "0"); }),
         "IDS_CMachine_str39",
         {}},
        {"a range ending at station 248",
         multi([](CNewMachineDlg& d) { Type(d.EndStation(), "248"); }),
         "IDS_CMachine_str39",
         {}},
        {"IP addresses in two blocks",
         ethernet(multi([](CNewMachineDlg& d) {
             d.StartIp()->SetAddress(0xC0A8000A);
             d.EndIp()->SetAddress(0xC0A8010C);
         })),
         "IDS_CMachine_str43",
         {}},
        {"IP addresses backwards",
         ethernet(multi([](CNewMachineDlg& d) {
             // Same block, but the last octets run from 10 down to 9.
             d.StartIp()->SetAddress(0xC0A8000A);
             d.EndIp()->SetAddress(0xC0A80009);
         })),
         "IDS_CMachine_str44",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        box = CScriptedMessageBox();
        Open(5);
        // Chosen before the setup, so serial cases are judged on their own fault and not on a
        // missing port; the case without a port takes the choice away again.
        Choose(dlg->ComPortCombo(), QStringLiteral("COM%1").arg(kPort));
        c.setup(*dlg);
        Ok();
        if (c.refusal) {
            EXPECT_EQ(Texts(box), std::vector<QString>{T(c.refusal)});
            EXPECT_TRUE(dlg->isVisible());
            // A refusal must not use up the running number.
            EXPECT_EQ(dlg->GetMaxNum(), 5);
        } else {
            // The message text is read only when there is one; element 0 of an empty list must not
            // be touched.
            EXPECT_TRUE(box.Asked().empty()) << (box.Asked().empty() ? "" : box.Asked()[0].text.toStdString());
            EXPECT_EQ(dlg->result(), QDialog::Accepted);
            // An assertion and not an expectation, because element 0 is read below.
            ASSERT_EQ(dlg->GetAddCount(), 1);
            EXPECT_EQ(dlg->GetMaxNum(), 6);
            c.check(dlg->GetAddInfos()[0]);
        }
    }
}

TEST_F(AddDialog, ARectifierIsListedByItsTextAndStoredByItsModelName)
{
    Open();
    Choose(dlg->ModelCombo(), T("IDS_RECTIFIER_VQ610"));
    // The suggested name is built from the text the user sees, while the record further down
    // carries the internal model name.
    EXPECT_EQ(dlg->NameEdit()->text(), T("IDS_RECTIFIER_VQ610") + "-110-5");
    Choose(dlg->ComPortCombo(), QStringLiteral("COM%1").arg(kPort));
    Ok();
    ASSERT_EQ(dlg->GetAddCount(), 1);
    EXPECT_EQ(dlg->GetAddInfos()[0].strModel, "VQ610RECTIFIER");
}

TEST_F(AddDialog, TheLatestVersionIsTheNewestLoaded)
{
    Open();
    EXPECT_EQ(dlg->GetLatestVersion("KV300"), "110");
    EXPECT_EQ(dlg->GetLatestVersion("VQ7400"), "210");
    EXPECT_EQ(dlg->GetLatestVersion("VQ610RECTIFIER"), "110");
    // The listed text works as well as the internal model name and gives the same version.
    EXPECT_EQ(dlg->GetLatestVersion(T("IDS_RECTIFIER_VQ610")), "110");
    // With no version loaded for a model, the answer is a fixed V1.00 and not an empty string.
    EXPECT_EQ(dlg->GetLatestVersion("RZ4"), "V1.00") << "nothing loaded for the model";
}

} // namespace
