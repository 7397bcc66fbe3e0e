// The add-drive dialog with its search and chooser, and the link settings dialog, on real
// projects whose drives hold their links (threads of the drives and of the channel managers).
#include "DlgProgress.h"
#include "DlgSetCommu.h"
#include "DriveDialogsTestSupport.h"
#include "FindMachineDlg.h"
#include "IPAddressCtrl.h"
#include "NewMachineDlg.h"
#include "OsciChannelRules.h"
#include "ShellPlaceholders.h"
#include "support/QtDialogTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using drivetest::OffScreen;
using drivetest::SimulatedDrives;
using drivetest::World;
using machinetest::Ip;

QString Tx(const char* key) { return World::Get().Text(key); }

// Returned in the order the boxes were shown, so one comparison with a list checks which messages
// came, how many and in what order. An empty list means that no box was shown.
std::vector<QString> AskedTexts(const CScriptedMessageBox& box)
{
    std::vector<QString> out;
    for (const MsgRequest& r : box.Asked())
        out.push_back(r.text);
    return out;
}

// QComboBox emits activated() only for a choice made by the user, so setting the index alone would
// not reach slots on that signal; it is emitted by hand afterwards. The item must already be in
// the list. The assertion returns from Pick only, so the calling test goes on after a failure.
void Pick(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// The text goes in as key presses, so the field's validator and its edit signals act as they do
// for a user, which setText() would bypass. The old text is deleted first; otherwise "4" typed
// into a field holding "2" would be added to it.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// A pseudo-terminal nobody answers on, given as COM n while it lives.
class QuietPort {
public:
    explicit QuietPort(int n) : name_("KIVORA_COM" + std::to_string(n))
    {
        // Raw mode passes bytes through unchanged, without echo or line editing.
        termios raw{};
        cfmakeraw(&raw);
        char path[128] = {};
        EXPECT_EQ(openpty(&master_, &slave_, path, &raw, nullptr), 0);
        // The variable holds the path of the slave side. It has to be set before a dialog fills
        // its port list or a project opens the port.
        setenv(name_.c_str(), path, 1);
    }
    // The name goes before the descriptors are closed, so it never points to a terminal that is
    // gone. Both ends stay open until then, which keeps the device in place while links come and
    // go.
    ~QuietPort()
    {
        unsetenv(name_.c_str());
        close(master_);
        close(slave_);
    }

private:
    std::string name_;
    int master_ = -1, slave_ = -1;
};

// ---------------------------------------------------------------------------------------------
// The add-drive dialog with its search

class AddWithSearch : public ::testing::Test {
protected:
    void SetUp() override { World::Get(); }
    // May be called again within a test: each call replaces the dialog with a fresh one whose
    // running number is 5. The port must be listed by then. The dialog is left in the search for
    // several stations; a test for a single drive has to click the other radio button itself.
    void Open(const QString& port)
    {
        dlg = std::make_unique<CNewMachineDlg>(World::Get().Lan());
        dlg->SetMaxNum(5);
        // The progress window and the chooser appear during the click on OK, out of the test's
        // reach, so the hooks take them off screen.
        dlg->SetSearchHooks([](CDlgProgress& d) { OffScreen(d); }, [](CFindMachineDlg& d) { OffScreen(d); });
        OffScreen(*dlg);
        dlg->show();
        Pick(dlg->ComPortCombo(), port);
        // A pseudo-terminal keeps no parity bit.
        dlg->ParityCombo()->setCurrentIndex(0);
        QTest::mouseClick(dlg->MultiRadio(), Qt::LeftButton);
    }
    void Ok() { QTest::mouseClick(dlg->OkButton(), Qt::LeftButton); }

    machinetest::SettingsFile settings;
    CScriptedMessageBox box;
    // Declared after box and so destroyed before it: the scope holds a pointer to box for as long
    // as it lives.
    CMessageBoxScope scope{&box};
    std::unique_ptr<CNewMachineDlg> dlg;
};

TEST_F(AddWithSearch, ACancelledChooserRestoresTheRunningNumberAndOkHandsBackTheChoice)
{
    SimulatedDrives sims({"127.0.0.10"}, 64);
    Open("COM64");
    // One station: a simulated drive alone on its line ignores the frame after another station's.
    Retype(dlg->EndStation(), "1");

    std::vector<std::string> offered;
    {
        // Set up before the click, because Ok() comes back only when the chooser has been closed.
        // The block ends this handler's life before the next one is made, so the second chooser is
        // not cancelled as well.
        WhenShown<CFindMachineDlg> cancel([&](CFindMachineDlg* chooser) {
            for (const tagConverterInfo& r : chooser->GetFoundInfos())
                offered.push_back(r.strName);
            QTest::mouseClick(chooser->CancelButton(), Qt::LeftButton);
        });
        Ok();
        EXPECT_EQ(cancel.Count(), 1);
    }
    EXPECT_EQ(offered, std::vector<std::string>{"KV300-110-5"}) << "named with the model's newest version";
    // The offered name used number 5, yet the number is 5 again after the cancel. Accepting the
    // same drive below moves it to 6.
    EXPECT_EQ(dlg->GetMaxNum(), 5) << "a cancelled chooser gives the numbers back";
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(box.Asked().empty());

    {
        WhenShown<CFindMachineDlg> choose(
            [&](CFindMachineDlg* chooser) { QTest::mouseClick(chooser->OkButton(), Qt::LeftButton); });
        Ok();
    }
    EXPECT_EQ(AskedTexts(box), std::vector<QString>{});
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->GetMaxNum(), 6);
    ASSERT_EQ(dlg->GetAddCount(), 1);
    const tagConverterInfo& r = dlg->GetAddInfos()[0];
    EXPECT_EQ(r.strName, "KV300-110-5");
    EXPECT_EQ(r.nComPort, 64);
    EXPECT_EQ(r.nStation, 1);
    EXPECT_EQ(r.strModel, "KV300");
}

// A found drive is named with the version it is added with, the one chosen in the dialog, also
// when the model has a newer one (the simulated drive is a KV300; searched as a uMPX it is taken for
// one, as nothing in its answers tells the two apart).
TEST_F(AddWithSearch, AFoundDriveIsNamedWithTheChosenVersion)
{
    SimulatedDrives sims({"127.0.0.10"}, 64);
    for (const char* model : {"KV300", "uMPX"}) {
        SCOPED_TRACE(model);
        // A fresh dialog for each model starts at number 5 again, so both names end in -5:
        // "KV300-100-5", then "uMPX-100-5".
        Open("COM64");
        Pick(dlg->ModelCombo(), QString::fromLatin1(model));
        ASSERT_GT(dlg->VersionCombo()->count(), 1) << "the model has a newer version than 100";
        // Chosen after the model, since the versions on offer are those of the model just picked.
        Pick(dlg->VersionCombo(), QStringLiteral("100"));
        Retype(dlg->EndStation(), "1");
        std::vector<tagConverterInfo> offered;
        WhenShown<CFindMachineDlg> choose([&](CFindMachineDlg* chooser) {
            offered = chooser->GetFoundInfos();
            QTest::mouseClick(chooser->OkButton(), Qt::LeftButton);
        });
        Ok();
        // Stops the test before offered[0] is read from an empty list.
        ASSERT_EQ(offered.size(), 1u);
        const std::string name = std::string(model) + "-100-5";
        EXPECT_EQ(offered[0].strName, name);
        EXPECT_EQ(offered[0].strVersion, "100");
        ASSERT_EQ(dlg->GetAddCount(), 1);
        EXPECT_EQ(dlg->GetAddInfos()[0].strName, name);
        EXPECT_EQ(dlg->GetAddInfos()[0].strVersion, "100");
        EXPECT_EQ(dlg->GetAddInfos()[0].strModel, model);
        EXPECT_TRUE(box.Asked().empty());
    }
}

TEST_F(AddWithSearch, NoAnswerOrNoLinkIsSaid)
{
    {
        SimulatedDrives sims({"127.0.0.10"}, 64);
        Open("COM64");
        // The simulated drive answers at station 1, so a search of stations 5 to 6 finds nothing
        // and uses up no number.
        Retype(dlg->StartStation(), "5");
        Retype(dlg->EndStation(), "6");
        Ok();
        EXPECT_EQ(AskedTexts(box), std::vector<QString>{Tx("IDS_CMachine_str46")});
        EXPECT_EQ(dlg->GetMaxNum(), 5);
    }
    // Assigned in place: the address stays the same, so the scope still points to this box, while
    // the texts asked so far and any answers left over are dropped.
    box = CScriptedMessageBox();
    // Listed (a character device) but no serial port: the link does not open.
    setenv("KIVORA_COM65", "/dev/null", 1);
    Open("COM65");
    Ok();
    // The environment belongs to the whole test program, so COM65 would otherwise stay listed for
    // later tests.
    unsetenv("KIVORA_COM65");
    EXPECT_EQ(AskedTexts(box), std::vector<QString>{Tx("IDS_CMachine_str45")});
}

TEST_F(AddWithSearch, ARecordThatClashesWithTheProjectIsRefused)
{
    // Declared before the project so that it outlives it: the drive's link is closed while the
    // terminal still exists.
    QuietPort port(66);
    drivetest::Project project({drivetest::SerialRecord("Pump", 66, 4)});
    Open("COM66");
    QTest::mouseClick(dlg->SingleRadio(), Qt::LeftButton);
    // Each round clashes in one respect only. Station 4 with the name "Fan" meets Pump's station;
    // station 5 with the name "Pump" meets its name. Both give the same message.
    for (const char* station : {"4", "5"}) {
        box = CScriptedMessageBox();
        Retype(dlg->StartStation(), station);
        dlg->NameEdit()->setText(std::string(station) == "4" ? "Fan" : "Pump");
        Ok();
        EXPECT_EQ(AskedTexts(box), std::vector<QString>{Tx("IDS_CMachine_str42")}) << station;
    }

    // The chooser refuses a found drive that clashes.
    CFindMachineDlg chooser(World::Get().Lan());
    OffScreen(chooser);
    // The name is free in the project, so the refusal rests on COM66 station 4 alone, which Pump
    // holds.
    tagConverterInfo found = drivetest::SerialRecord("KV300-110-9", 66, 4);
    chooser.SetFoundList({found}, "KV300");
    chooser.show();
    box = CScriptedMessageBox();
    QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
    EXPECT_EQ(AskedTexts(box), std::vector<QString>{Tx("IDS_CFindMachineDlg_str7")});
    EXPECT_TRUE(chooser.isVisible());
}

// ---------------------------------------------------------------------------------------------
// The link settings dialog

class LinkSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        World::Get();
        // Set before the project is made, because its UDP drive opens a link from this address.
        // The setting is static and applies to the whole program.
        CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
        tagConverterInfo tcp;
        tcp.strModel = "VQ170";
        tcp.strVersion = "110";
        tcp.strName = "F";
        tcp.nCommType = COMM_TYPE_MODBUS_TCP;
        tcp.dwIP = static_cast<int32_t>(Ip("127.0.0.81"));
        tcp.nDataPort = 1;
        tcp.nStation = 1;
        // Tests use the drives by index: 0 to 2 are A, B and C, sharing COM71 at stations 1 to 3;
        // 3 is D, alone on COM72 at station 1; 4 is E on UDP; 5 is F on Modbus-TCP. COM73 stays
        // free as a port to move to.
        project = std::make_unique<drivetest::Project>(
            std::vector<tagConverterInfo>{drivetest::SerialRecord("A", 71, 1), drivetest::SerialRecord("B", 71, 2),
                                          drivetest::SerialRecord("C", 71, 3), drivetest::SerialRecord("D", 72, 1),
                                          drivetest::UdpRecord("E", Ip("127.0.0.80"), 502, 503), tcp});
        ASSERT_EQ(GetMachineManager()->GetMachineCount(), 6);
    }
    void TearDown() override
    {
        // The project closes its links first, while the bind address and the terminals are still
        // there; the terminals are members and go only after TearDown.
        project.reset();
        CCommuEthernetUDP::SetDefaultBindAddress(0);
    }
    void Open(int drive)
    {
        dlg = std::make_unique<CDlgSetCommu>(World::Get().Lan());
        dlg->SetMachine(project->Drive(drive));
        OffScreen(*dlg);
        dlg->show();
    }
    void Ok() { QTest::mouseClick(dlg->OkButton(), Qt::LeftButton); }
    // Port, station, baud of each serial drive.
    std::vector<std::array<int, 3>> Lines()
    {
        std::vector<std::array<int, 3>> out;
        // Only A to D, indexes 0 to 3, are serial. Right after SetUp the first entry is {71, 1,
        // 19200}.
        for (int i = 0; i < 4; ++i) {
            const tagConverterInfo r = project->Record(i);
            out.push_back({r.nComPort, r.nStation, r.nBaud});
        }
        return out;
    }

    machinetest::SettingsFile settings;
    machinetest::RecordingSink sink;
    QuietPort com71{71}, com72{72}, com73{73};
    CScriptedMessageBox box;
    CMessageBoxScope scope{&box};
    std::unique_ptr<drivetest::Project> project;
    std::unique_ptr<CDlgSetCommu> dlg;
};

TEST_F(LinkSettings, ThreeDrivesOnOnePortMoveTogetherAfterTheQuestion)
{
    Open(1);
    EXPECT_EQ(dlg->windowTitle(), Tx("IDD431_Title"));
    EXPECT_EQ(dlg->CommTypeCombo()->currentText(), "COM");
    EXPECT_EQ(dlg->ComPortCombo()->currentText(), "COM71");
    EXPECT_EQ(dlg->StationEdit()->text(), "2");
    EXPECT_EQ(dlg->BaudCombo()->currentText(), "19200");
    EXPECT_EQ(dlg->ParityCombo()->currentIndex(), 0);
    EXPECT_TRUE(drivetest::FitsSmallScreen(*dlg));
    Pick(dlg->ComPortCombo(), "COM73");
    Pick(dlg->BaudCombo(), "38400");
    Retype(dlg->StationEdit(), "4");
    // Taken after the fields are edited and before OK, so the comparison shows what the click does
    // to the records.
    const auto before = Lines();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(project->Drive(i)->GetCommuManage(), nullptr);

    // A No changes nothing: the drives of the line keep their links.
    box.Then(MsgAnswer::No);
    Ok();
    EXPECT_EQ(AskedTexts(box), std::vector<QString>{Tx("IDS_CDlgSetCommu_str2")});
    EXPECT_EQ(Lines(), before);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(project->Drive(i)->GetCommuManage(), nullptr) << i;
    EXPECT_TRUE(dlg->isVisible());

    // The dialog stayed open with its entries, so OK is pressed again without retyping. Port and
    // baud rate then change for A, B and C alike, but station 4 goes to B only; A and C keep 1 and
    // 3, and D is untouched.
    box.Then(MsgAnswer::Yes);
    Ok();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Lines(),
              (std::vector<std::array<int, 3>>{{73, 1, 38400}, {73, 4, 38400}, {73, 3, 38400}, {72, 1, 19200}}));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(project->Drive(i)->GetCommuManage(), nullptr) << "linked again " << i;
}

TEST_F(LinkSettings, StationClashesOnTheOldOrTheNewPortAreRefused)
{
    struct Case {
        const char* label;
        int drive;
        const char* port;
        const char* baud;
        const char* station;
    };
    // Case 1: station 3 is C's. Case 2: station 2 is free on COM72, but A moves along with station
    // 1, which D has. Case 3: D runs at 19200 and the line would arrive at 38400. Case 4: D would
    // land on B's station. The refusal is the only message, so the question about moving the line
    // is not reached.
    const std::vector<Case> cases = {
        {"a station of the line", 1, "COM71", "19200", "3"},
        {"the line onto a port where a station is taken", 1, "COM72", "19200", "2"},
        {"the line onto a port with other line settings", 1, "COM72", "38400", "5"},
        {"a drive alone onto a taken station", 3, "COM71", "19200", "2"},
    };
    const auto before = Lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        box = CScriptedMessageBox();
        Open(c.drive);
        Pick(dlg->ComPortCombo(), c.port);
        Pick(dlg->BaudCombo(), c.baud);
        Retype(dlg->StationEdit(), c.station);
        Ok();
        EXPECT_EQ(AskedTexts(box), std::vector<QString>{Tx("IDS_CMachine_str42")});
        EXPECT_EQ(Lines(), before);
    }
}

TEST_F(LinkSettings, ADriveAloneOnItsPortIsAskedNothing)
{
    Open(3);
    Retype(dlg->StationEdit(), "9");
    Ok();
    EXPECT_TRUE(box.Asked().empty());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(project->Record(3).nStation, 9);
    // A has station 1 on COM71, the number D had on COM72; it must not follow D's change.
    EXPECT_EQ(project->Record(0).nStation, 1);
}

TEST_F(LinkSettings, EthernetAndModbusTcpDrivesOpenAsTheDialogCanShowThem)
{
    Open(4);
    // The item's text as the dialog spells it. Pick matches the exact text, so the tests must use
    // the same spelling.
    EXPECT_EQ(dlg->CommTypeCombo()->currentText(), "Enternet");
    EXPECT_EQ(dlg->IpCtrl()->Address(), Ip("127.0.0.80"));
    // The record holds ports 502 and 503, but the boxes show the pair 6000 and 6001.
    EXPECT_EQ(dlg->DataPortCombo()->currentText(), "6000") << "a data port other than 100";
    EXPECT_EQ(dlg->OsciPortCombo()->currentText(), "6001");
    EXPECT_TRUE(dlg->IpCtrl()->isVisible());
    EXPECT_FALSE(dlg->StationEdit()->isVisible());
    EXPECT_FALSE(dlg->BaudCombo()->isVisible());
    EXPECT_EQ(dlg->Label(1167)->text(), Tx("IDS_CMachine_str35"));
    EXPECT_TRUE(drivetest::FitsSmallScreen(*dlg));
    // The ports go in pairs, 100 with 101 and 6000 with 6001. Choosing either one sets its
    // partner, so both directions are tried.
    Pick(dlg->OsciPortCombo(), "101");
    EXPECT_EQ(dlg->DataPortCombo()->currentText(), "100");
    Pick(dlg->DataPortCombo(), "6000");
    EXPECT_EQ(dlg->OsciPortCombo()->currentText(), "6001");

    // A Modbus-TCP drive: no link type is chosen, and OK asks for one instead of making it serial.
    Open(5);
    EXPECT_EQ(dlg->CommTypeCombo()->currentIndex(), -1);
    EXPECT_EQ(dlg->StationEdit()->text(), "1");
    Ok();
    EXPECT_EQ(AskedTexts(box), std::vector<QString>{Tx("IDS_CMachine_str37")});
    // The refused OK leaves the record's link type as it was.
    EXPECT_EQ(project->Record(5).nCommType, COMM_TYPE_MODBUS_TCP);
}

TEST_F(LinkSettings, EntriesOutOfRangeAreRefused)
{
    using Setup = std::function<void(CDlgSetCommu&)>;
    struct Case {
        const char* label;
        Setup setup;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"station 0", [](CDlgSetCommu& d) { Retype(d.StationEdit(), "0"); }, "IDS_CMachine_str39"},
        {"station 248", [](CDlgSetCommu& d) { Retype(d.StationEdit(), "248"); }, "IDS_CMachine_str39"},
        {"no port chosen", [](CDlgSetCommu& d) { d.ComPortCombo()->setCurrentIndex(-1); }, "IDS_MENU_OPERATE_NOCOM"},
        {"an empty IP address",
         [](CDlgSetCommu& d) {
             // Drive A is serial, so the link type is changed first; the address matters only for
             // an Ethernet link.
             Pick(d.CommTypeCombo(), "Enternet");
             d.IpCtrl()->ClearAddress();
         },
         "IDS_CMachine_str40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        box = CScriptedMessageBox();
        Open(0);
        c.setup(*dlg);
        Ok();
        EXPECT_EQ(AskedTexts(box), std::vector<QString>{Tx(c.refusal)});
        EXPECT_EQ(project->Record(0).nCommType, COMM_TYPE_SERIAL);
    }
}

TEST_F(LinkSettings, ASamplingDriveWithChannelsIsAskedAboutTheOscilloscope)
{
    CPlaceholderOsciView view;
    CPlaceholderOsciListBar bar;
    CMachine* drive = project->Drive(3);
    drive->osciActive = true;
    // One set is shared through this function by the whole program, so it is emptied before use
    // and again at the end, to leave no channel to later tests.
    COsciChannelSet* set = GetOsciChannelSet();
    set->ResetAll();
    tagOsciChannel& channel = set->aChannel[0];
    channel.szName = OsciDriveName(drive) + QStringLiteral("\\Output frequency");
    channel.nCommType = COMM_TYPE_SERIAL;
    channel.szModel = drive->GetModelName();
    channel.szVersion = drive->GetModelVersion();
    // One more than the drive's index, 3.
    channel.nDrive = 4;
    channel.bUsed = 1;
    set->nChannelCount = 1;

    struct Round {
        std::vector<MsgAnswer> answers;
        std::vector<const char*> asked;
        bool applied;
    };
    // The applied round must be last: it turns D into an Ethernet drive and frees the channel,
    // while the other rounds need D serial with its channel in use. A No to either question leaves
    // both as they were.
    const std::vector<Round> rounds = {
        {{MsgAnswer::No}, {"IDD431_2003"}, false},
        {{MsgAnswer::Yes, MsgAnswer::No}, {"IDD431_2003", "IDD431_2004"}, false},
        {{MsgAnswer::Yes, MsgAnswer::Yes}, {"IDD431_2003", "IDD431_2004"}, true},
    };
    for (const Round& r : rounds) {
        box = CScriptedMessageBox();
        for (MsgAnswer a : r.answers)
            box.Then(a);
        Open(3);
        Pick(dlg->CommTypeCombo(), "Enternet");
        dlg->IpCtrl()->SetAddress(Ip("127.0.0.90"));
        Ok();
        std::vector<QString> asked;
        for (const char* key : r.asked)
            asked.push_back(Tx(key));
        EXPECT_EQ(AskedTexts(box), asked);
        EXPECT_EQ(project->Record(3).nCommType, r.applied ? COMM_TYPE_ETHERNET_UDP : COMM_TYPE_SERIAL);
        EXPECT_EQ(channel.bUsed != 0, !r.applied) << "the drive's channel";
    }
    // Three rounds but two entries, which fits the two rounds that answer Yes to the first
    // question; a No there ends the round before the view is told anything.
    EXPECT_EQ(view.OfflineDrives(), (std::vector<int>{3, 3}));
    EXPECT_EQ(view.StoppedDrives(), (std::vector<int>{3, 3}));
    const tagConverterInfo now = project->Record(3);
    EXPECT_EQ(static_cast<u32>(now.dwIP), Ip("127.0.0.90"));
    // The test entered only the address; 100 and 101 are what the dialog itself supplies after the
    // change to Ethernet.
    EXPECT_EQ(now.nDataPort, 100);
    EXPECT_EQ(now.nOsciPort, 101);
    set->ResetAll();
}

} // namespace
