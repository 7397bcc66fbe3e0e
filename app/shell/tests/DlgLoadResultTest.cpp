// The load-result dialog with real widgets on the offscreen platform and the shipped texts: its
// rows, the model column, the colours and texts, and how each way of closing it answers.
#include "DlgLoadResult.h"
#include "KXLanHandle.h"
#include "TempDir.h"
#include "support/QtDialogTestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// A record of a failed load for the dialog to list; tagLoadResult fields not set here keep
// whatever the type gives them.
tagLoadResult Failed(const std::string& path, const std::string& message)
{
    tagLoadResult r;
    r.szPath = path;
    r.szMessage = message;
    r.bSuccess = false;
    return r;
}

// Loads the shipped language file afresh for each case, with English chosen by a setting.ini in a
// temporary folder. The dialogs get this same handle, so the cases can compare widget texts with
// what Text() returns.
class LoadResult : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written first, because LoadLanguage below is given its path.
        WriteFile(dir / "setting.ini", "[Setting]\nLanguage=EN\n");
        const QString root = QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR"));
        // An ASSERT that fails in SetUp also skips the test body, so no case runs without its
        // texts.
        ASSERT_TRUE(lan.InitLanguage(root + QStringLiteral("/data/Language/language.ini")));
        const QString setting = QString::fromStdString((dir / "setting.ini").string());
        lan.SetSettingIniPathName(setting);
        lan.LoadLanguage(setting, QString(), QString());
        ASSERT_NE(lan.CurrentLanguage(), nullptr);
    }
    QString Text(const char* key) const { return lan.LoadIniString(QString::fromLatin1(key)); }

    // Declared before lan and so destroyed after it: the folder outlives the handle that was given
    // a path inside it.
    TempDir dir;
    CKXLanHandle lan;
};

struct ModelCase {
    const char* path;
    const char* model;
};

// Needs neither texts nor a window, since ModelOfPath is called without a dialog; hence no
// LoadResult base.
class ModelColumn : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelColumn, IsWhatFollowsTheFirstUnderscoreOfTheFileName)
{
    EXPECT_EQ(CDlgLoadResult::ModelOfPath(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().model));
}

// Only the first underscore splits: "ENx_VQ610_RECTIFIER.kxdb" gives "VQ610_RECTIFIER".
// MACHINE_LIST is the exception and gives "All", not "LIST". An underscore in a folder name does
// not count, as "my_files/EN.kxdb" shows, and a name without an extension, such as "a_b", gives an
// empty model.
INSTANTIATE_TEST_SUITE_P(
    Names, ModelColumn,
    ::testing::Values(ModelCase{"/opt/kivora/Database/en_VQ7400.kxdb", "VQ7400"}, ModelCase{"en_VQ7400.kxdb", "VQ7400"},
                      ModelCase{"/opt/kivora/Database/MACHINE_LIST.kxdb", "All"},
                      ModelCase{"/opt/kivora/Database/enVQ7400.kxdb", ""},
                      ModelCase{"/opt/kivora/Database/ENx_VQ610_RECTIFIER.kxdb", "VQ610_RECTIFIER"},
                      ModelCase{"/opt/kivora/my_files/EN.kxdb", ""},
                      ModelCase{"/opt/kivora/Database/CN_机型.kxdb", "机型"},
                      ModelCase{"/opt/kivora/Database/_.kxdb", ""}, ModelCase{"/opt/kivora/Database/a_b", ""},
                      ModelCase{"/opt/kivora/Database/", ""}, ModelCase{"", ""}));

TEST_F(LoadResult, ListsEachRecordNumberedInOrderWithPathMessageAndModel)
{
    CDlgLoadResult dlg(nullptr, &lan);
    dlg.AddResult(Failed("/p/Database/EN_KV300.kxdb", "Row 3, column 5: the scale must not be 0."));
    dlg.AddResult(Failed("/p/Database/MACHINE_LIST.kxdb", "The table is missing."));
    // Two edge cases in one record: a name without an underscore leaves the model column empty,
    // and a message that looks like a text key must be listed unchanged, leading space included.
    dlg.AddResult(Failed("/p/Database/ENold.kxdb", " IDS_LoadDataFile_str99"));
    EXPECT_EQ(dlg.GetResultCount(), 3);
    dlg.show();

    CTreeListCtrl& list = dlg.TreeList();
    // Fatal, because the loop below reads columns 0 to 3.
    ASSERT_EQ(list.GetColumnCount(), 4);
    EXPECT_EQ(list.GetDlgCtrlID(), CDlgLoadResult::kTreeListId);
    const QString headers[4] = {Text("IDS_CDownloadDlg_str2"), Text("IDS_CDlgLoadResult_str1"),
                                Text("IDS_CDlgLoadResult_str2"), Text("IDS_CDlgLoadResult_str3")};
    for (int c = 0; c < 4; ++c) {
        LVCOLUMNW col;
        col.mask = LVCF_TEXT | LVCF_FMT;
        ASSERT_TRUE(list.GetColumn(c, col));
        EXPECT_EQ(col.pszText, headers[c]);
        // Guards the comparison above, which would also pass if a heading were empty on both
        // sides.
        EXPECT_FALSE(headers[c].isEmpty());
        // The low two bits hold the alignment; masking keeps other format flags out of the
        // comparison.
        EXPECT_EQ(col.fmt & 3, LVCFMT_CENTER);
    }
    EXPECT_EQ(list.GetColumnWidth(0), 80);

    const std::vector<QStringList> expected{
        {"1", "/p/Database/EN_KV300.kxdb", "Row 3, column 5: the scale must not be 0.", "KV300"},
        {"2", "/p/Database/MACHINE_LIST.kxdb", "The table is missing.", "All"},
        {"3", "/p/Database/ENold.kxdb", " IDS_LoadDataFile_str99", ""},
    };
    std::vector<QStringList> rows;
    for (int r = 0; r < list.GetRowCount(); ++r)
        rows.push_back({list.ListGetItemText(r, 0), list.ListGetItemText(r, 1), list.ListGetItemText(r, 2),
                        list.ListGetItemText(r, 3)});
    // Compares the whole table at once, so a missing, extra or reordered row fails as well as a
    // wrong cell.
    EXPECT_EQ(rows, expected);
    // Every row sits at the root.
    for (int r = 0; r < list.GetRowCount(); ++r)
        EXPECT_EQ(list.GetParentItem(list.GetItemOfRow(r)), HTREEITEM(0));
}

TEST_F(LoadResult, ColoursTextsAndPlaces)
{
    CDlgLoadResult dlg(nullptr, &lan);
    dlg.AddResult(Failed("/p/Database/EN_KV300.kxdb", "x"));
    dlg.resize(600, 300);
    dlg.show();
    CTreeListCtrl& list = dlg.TreeList();
    for (int slot : {TLC_BACKGROUND, TLC_ODDROW, TLC_EVENROW})
        EXPECT_EQ(list.GetColor(slot), 0x00FFEBDCu) << slot;
    // The colour value keeps red in its lowest byte: 0x00FFEBDC is red 0xDC = 220, green 0xEB =
    // 235, blue 0xFF = 255.
    EXPECT_EQ(ColorRefToQColor(CDlgLoadResult::kListColour), QColor(220, 235, 255));
    // All four bits of the mask must be set; other style bits are left open.
    EXPECT_EQ(list.GetExtendedStyle() & 0xF0000u, 0xF0000u);
    EXPECT_EQ(list.GetUserDataSize(), 256);

    EXPECT_EQ(dlg.windowTitle(), Text("IDS_CDlgLoadResult_str4"));
    EXPECT_EQ(dlg.StaticText()->text(), Text("IDS_CDlgLoadResult_str5"));
    EXPECT_EQ(dlg.OkButton()->text(), Text("IDS_CDlgLoadResult_str6"));
    EXPECT_EQ(dlg.CancelButton()->text(), Text("IDS_CDlgLoadResult_str7"));
    EXPECT_EQ(dlg.StaticText()->property("ctrlId").toInt(), CDlgLoadResult::kStaticId);
    EXPECT_EQ(dlg.OkButton()->property("ctrlId").toInt(), CDlgLoadResult::kOkId);
    EXPECT_EQ(dlg.CancelButton()->property("ctrlId").toInt(), CDlgLoadResult::kCancelId);

    // The list fills the client area but for 1 pixel on three sides and 30 pixels below.
    const QRect client = dlg.rect();
    // QRect's right() and bottom() are the last pixel inside, one less than the size. At 600 x 300
    // they are 599 and 299, so the list runs from (1, 1) to (598, 269).
    EXPECT_EQ(list.geometry(), QRect(QPoint(1, 1), QPoint(client.right() - 1, client.bottom() - 30)));
    dlg.resize(800, 400);
    // No events are processed in between, so the list must be laid out again within the resize
    // itself.
    EXPECT_EQ(list.geometry(), QRect(QPoint(1, 1), QPoint(798 - 0, 399 - 30)));
    EXPECT_GT(dlg.OkButton()->y(), list.geometry().bottom());
}

// One way for the user to close the dialog, and the result DoModal must then return.
struct CloseCase {
    const char* name;
    std::function<void(CDlgLoadResult*)> user;
    int expected;
};

// googletest finds this by argument lookup and prints the case's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface, as LoadResult already derives from
// testing::Test.
class LoadResultClose : public LoadResult, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(LoadResultClose, GoesOnWithOkOrEnterAndStopsOtherwise)
{
    CDlgLoadResult dlg(nullptr, &lan);
    dlg.AddResult(Failed("/p/Database/EN_KV300.kxdb", "x"));
    dlg.AddResult(Failed("/p/Database/EN_uMPX.kxdb", "y"));
    // Must be in place before DoModal, which does not return until the dialog is closed.
    WhenShown<CDlgLoadResult> user([&](CDlgLoadResult* d) { GetParam().user(d); });
    EXPECT_EQ(dlg.DoModal(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LoadResultClose,
    ::testing::Values(
        CloseCase{"Button1142", [](CDlgLoadResult* d) { QTest::mouseClick(d->OkButton(), Qt::LeftButton); },
                  QDialog::Accepted},
        CloseCase{"EnterInTheList",
                  [](CDlgLoadResult* d) {
                      d->TreeList().setFocus();
                      // The list handles a navigation key first; Return sent to it afterwards must
                      // still accept the dialog.
                      QTest::keyClick(&d->TreeList(), Qt::Key_Down);
                      QTest::keyClick(&d->TreeList(), Qt::Key_Return);
                  },
                  QDialog::Accepted},
        CloseCase{"EnterOnTheDialog", [](CDlgLoadResult* d) { QTest::keyClick(d, Qt::Key_Enter); }, QDialog::Accepted},
        CloseCase{"Button1179", [](CDlgLoadResult* d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); },
                  QDialog::Rejected},
        CloseCase{"Escape", [](CDlgLoadResult* d) { QTest::keyClick(d, Qt::Key_Escape); }, QDialog::Rejected},
        CloseCase{"EscapeInTheList", [](CDlgLoadResult* d) { QTest::keyClick(&d->TreeList(), Qt::Key_Escape); },
                  QDialog::Rejected},
        CloseCase{"CloseBox", [](CDlgLoadResult* d) { d->close(); }, QDialog::Rejected}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

KIVORA_QT_TEST_MAIN()
