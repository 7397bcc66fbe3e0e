// The registry helper (removal of a program's stored window layout), the static print view and
// the message box with a caption of its own.
#include "KXMessageBox.h"
#include "KXReg.h"
#include "PrintView.h"
#include "TempDir.h"
#include "support/QtDialogTestSupport.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Points the user's native settings at a temporary folder, so that storing and deleting in these
// tests cannot touch the real settings of whoever runs them. Each test gets a new folder.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path applies to the whole process and affects only QSettings objects made
        // afterwards, so it has to be set before the first Store call.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.path().string()));
    }
    static void Store(const QString& app, const QString& key)
    {
        QSettings s(QStringLiteral("ORVA"), app);
        s.setValue(key, 7);
        // Forces the value onto disk, since the tests look at the files themselves.
        s.sync();
    }
    TempDir dir;
};

TEST_F(SettingsFolder, DeleteTreeRemovesOneProgramsValuesAndFileAndNothingElse)
{
    Store(QStringLiteral("Kivora"), QStringLiteral("Workspace/State"));
    Store(QStringLiteral("Kivora"), QStringLiteral("Other/Value"));
    Store(QStringLiteral("Trelis"), QStringLiteral("kept"));
    // Asks QSettings for the path, so the test does not depend on how the file is named.
    const QString file = QSettings(QStringLiteral("ORVA"), QStringLiteral("Kivora")).fileName();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(DeleteTree(QStringLiteral("ORVA"), QStringLiteral("Kivora")));
    EXPECT_FALSE(QFile::exists(file));
    // A new object shows that the values are gone as well as the file. Trelis belongs to the same
    // organisation and must keep its value.
    EXPECT_TRUE(QSettings(QStringLiteral("ORVA"), QStringLiteral("Kivora")).allKeys().isEmpty());
    EXPECT_EQ(QSettings(QStringLiteral("ORVA"), QStringLiteral("Trelis")).value(QStringLiteral("kept")).toInt(), 7);
    // Nothing stored: nothing to do, and that is a success.
    EXPECT_TRUE(DeleteTree(QStringLiteral("ORVA"), QStringLiteral("Kivora")));
}

TEST_F(SettingsFolder, DeleteTreeRemovesALinkNotWhatItPointsAt)
{
    const fs::path target = dir.path() / "elsewhere.conf";
    WriteFile(target, "[General]\nx=1\n");
    fs::create_directories(dir.path() / "ORVA");
    // The link sits where the settings file of a program called Linked would be, so DeleteTree
    // meets it in place of a regular file.
    fs::create_symlink(target, dir.path() / "ORVA" / "Linked.conf");
    EXPECT_TRUE(DeleteTree(QStringLiteral("ORVA"), QStringLiteral("Linked")));
    EXPECT_FALSE(fs::is_symlink(dir.path() / "ORVA" / "Linked.conf"));
    EXPECT_TRUE(fs::exists(target));
}

TEST_F(SettingsFolder, NamesThatWouldLeaveTheSettingsFolderAreRefused)
{
    const fs::path outside = dir.path() / "victim.conf";
    WriteFile(outside, "[General]\nx=1\n");
    // Each name is tried as program and as organisation, because both become parts of a path. With
    // ORVA as the folder, "../victim" would lead up to victim.conf, the file that must survive.
    for (const char* name : {"", ".", "..", "../victim", "a/b", "a\\b"}) {
        EXPECT_FALSE(IsSafeSettingsName(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(DeleteTree(QStringLiteral("ORVA"), QString::fromLatin1(name))) << name;
        EXPECT_FALSE(DeleteTree(QString::fromLatin1(name), QStringLiteral("Kivora"))) << name;
    }
    EXPECT_TRUE(fs::exists(outside));
    for (const char* name : {"Kivora", "Kivora Pro", "凯沃拉"})
        EXPECT_TRUE(IsSafeSettingsName(QString::fromUtf8(name)));
}

TEST(PrintView, KeepsACopyOfThePrinterDefaultsAndTheWindowWhileItLives)
{
    // There is one shared view for the process, so what this test sets stays until Reset.
    CPrintView* view = CPrintView::getPointStaticPrintView();
    EXPECT_EQ(view, CPrintView::getPointStaticPrintView());
    QPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setColorMode(QPrinter::GrayScale);
    {
        QWidget window;
        view->SetInfoPrinting(1, printer);
        view->SetHwnd(&window);
        EXPECT_EQ(view->GetHwnd(), &window);
    }
    // The window was destroyed at the end of the block; the view must then give null and not a
    // dangling pointer.
    EXPECT_EQ(view->GetHwnd(), nullptr); // the window went
    EXPECT_EQ(view->GetInfoFlag(), 1);
    // The view was handed A5, so A3 showing up below would mean that it still refers to the
    // caller's printer.
    printer.setPageSize(QPageSize(QPageSize::A3)); // the view kept its own copy
    QPrinter other;
    view->ApplyDefaults(other);
    EXPECT_EQ(other.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(other.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(other.colorMode(), QPrinter::GrayScale);
    view->Reset();
    EXPECT_EQ(view->GetInfoFlag(), 0);
    EXPECT_TRUE(view->GetPrinterDefaults().printerName.isEmpty());
}

TEST(PrintView, ThePrinterDefaultsSayWhetherTheSystemHasADefaultPrinter)
{
    QPrinter printer;
    const bool found = GetPrinterDeviceDefaults(printer);
    // Holds on machines with and without a printer, as the expected result is taken from Qt at run
    // time.
    EXPECT_EQ(found, !QPrinterInfo::defaultPrinter().isNull());
    if (found) {
        EXPECT_EQ(printer.printerName(), QPrinterInfo::defaultPrinter().printerName());
    }
}

TEST(MessageBox, ACaptionOfItsOwnReachesTheServiceInsteadOfTheProgramsOne)
{
    CScriptedMessageBox box{MsgAnswer::Yes};
    // Declared after the box, so it is destroyed first and the box outlives its use as the
    // service.
    CMessageBoxScope scope(&box);
    SetMessageBoxCaption(QStringLiteral("Kivora"));
    EXPECT_EQ(KXMessageBoxWithCaption(QStringLiteral("Close?"), QStringLiteral("Exit"), MsgButtons::YesNo),
              MsgAnswer::Yes);
    KXMessageBox(QStringLiteral("plain"));
    ASSERT_EQ(box.Asked().size(), 2u);
    // The call passed no icon; Question is what a yes/no message gets by itself.
    EXPECT_EQ(box.Asked()[0],
              (MsgRequest{QStringLiteral("Exit"), QStringLiteral("Close?"), MsgButtons::YesNo, MsgIcon::Question}));
    EXPECT_EQ(box.Asked()[1].caption, QStringLiteral("Kivora"));
    // The caption is set by a free function, outside the box, so the test does not leave its own
    // value behind for later ones.
    SetMessageBoxCaption(QStringLiteral("Error"));
}

} // namespace

KIVORA_QT_TEST_MAIN()
