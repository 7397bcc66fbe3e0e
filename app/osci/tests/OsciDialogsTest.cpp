// The oscilloscope's signal properties and colour dialogs, offscreen, driven with QTest on a real
// project of drives of the shipped models: the range conversion both ways, the range edit into
// the channel (or its zoom entry), the drives' signal tables and range files, the refusals, the
// time shift of a channel's ring, and the colour dialog with the project's colour file.
#include "AcqTestSupport.h"
#include "CrtText.h"
#include "DlgColorSet.h"
#include "OsciColorFile.h"
#include "OsciDriveFiles.h"
#include "OsciTestViews.h"
#include "ReportCtrl.h"
#include "ShellViews.h"
#include "SignalProperty.h"
#include "support/QtDialogTestSupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

using namespace acqtest;

namespace {

// The key is looked up at run time with ModelText, so the expectations follow the shipped model
// texts instead of fixed wording. If a key had no text, both sides of a comparison could be empty
// and still agree, which is why two tests also assert that a text is not empty.
QString Text(const char* key) { return ModelText(QString::fromLatin1(key)); }

// Finds a control by its object name, "ctrl" followed by the numeric id, and by its widget class.
// A missing control or one of another class records a failure naming the id and gives null,
// because EXPECT_TRUE does not stop the caller.
template <class W = QWidget>
W* Ctrl(QWidget* dialog, int id)
{
    W* w = dialog->findChild<W*>(QStringLiteral("ctrl%1").arg(id));
    EXPECT_TRUE(w) << id;
    return w;
}

// The click travels through Qt's event handling, so a disabled button does not react to it, just
// as for a user. Ids 1 and 2 are OK and Cancel in the signal dialog; 1240 and 1241 are Save and
// Cancel in the colour dialog.
void Click(QWidget* dialog, int id) { QTest::mouseClick(Ctrl<QPushButton>(dialog, id), Qt::LeftButton); }

// A check box toggled from the keyboard, as a user does with the space bar.
void Toggle(QWidget* dialog, int id) { QTest::keyClick(Ctrl<QCheckBox>(dialog, id), Qt::Key_Space); }

// The old text is selected first so that the first key replaces it. An empty text sends no key and
// therefore leaves the field as it was.
void Type(QWidget* dialog, int id, const QString& text)
{
    QLineEdit* edit = Ctrl<QLineEdit>(dialog, id);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here. Tests that care about the difference ask QFile::exists.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- the range conversion ------------------------------------------------------------------------

struct ConvCase {
    // Becomes the test's name through the lambda of the suite, so it must be unique and made of
    // letters and digits.
    const char* name;
    // The conversion kind, which decides which of the following fields take part; a case leaves
    // the fields its kind does not use at 0.
    int nConvert;
    // Its size is the factor from the typed to the raw value and sets the decimals shown: 100
    // gives two, -10 gives one. The minus sign does not turn the value round, as -12.3 is stored
    // as -123.
    short sScale;
    float fRated;
    int nFullScale;
    // Sets the decimals of the shown text for the kinds other than 0: 10 gives "7.5", 100 gives
    // "25.00".
    int nRatedScale;
    // Signed. On a live channel a negative scale turns the sign round, so -7.5 is stored as 1448;
    // in a shown file it has no effect, and -2.50 stays negative as -725.
    int nTermScale;
    int term; // the first term's value; -1: it cannot be read
    bool fileView;
    const char* typed;
    bool ok;
    int raw;           // the raw value stored (ok), else the raw value shown
    const char* shown; // the text of raw
};

class RangeConversion : public ::testing::TestWithParam<ConvCase> {};

// Runs each case in both directions, typed text to raw and raw to text. The two need not be exact
// inverses: 7.5 is stored as 2049, which is really 7.504, and the test demands only that its text
// reads 7.5 again.
TEST_P(RangeConversion, ShowsATypedValueAgainAsTyped)
{
    const ConvCase& k = GetParam();
    tagOsciChannel c;
    c.nConvert = k.nConvert;
    c.sScale = k.sScale;
    c.fRated = k.fRated;
    c.nFullScale = k.nFullScale;
    c.nRatedScale = k.nRatedScale;
    c.nTermScale[0] = k.nTermScale;
    const std::uint16_t p = static_cast<std::uint16_t>(k.term);
    // A null pointer stands for a term that cannot be read. The value is held as 16 bits unsigned,
    // so a case may use terms from 0 to 65535.
    const std::uint16_t* term = k.term >= 0 ? &p : nullptr;
    // Asserted for accepted cases alone, because a refusal does not imply that the channel cannot
    // be converted: TooLarge has a usable scale and is refused for its value.
    if (k.ok) {
        EXPECT_TRUE(CanConvertSignalRange(c, k.fileView, term));
    }
    // A marker that no case produces, so that a write made despite a refusal shows up.
    int raw = 12345;
    EXPECT_EQ(k.ok, SignalRangeRaw(c, WToF(QString::fromLatin1(k.typed)), k.fileView, term, &raw));
    EXPECT_EQ(k.ok ? k.raw : 12345, raw); // nothing stored when refused
    EXPECT_EQ(QString::fromLatin1(k.shown), SignalRangeText(c, k.raw, k.fileView, term));
}

// Before conversion the typed value is moved 0.005 away from zero, whatever its decimals, and the
// result is truncated. Rated3 gives 190.005 x 16384 / 380 = 8192.2, stored as 8192; Term4 gives
// 12.345 x 16384 x 100 / 500 = 40452.1, stored as 40452. Term5 divides by 1000 + 2000: 10.005 x
// 327670 / 3000 = 1092.8, stored as 1092. Its zero parameter still leaves 2000 as divisor, so that
// case is accepted where kind 2 with a zero parameter is refused.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RangeConversion,
    ::testing::Values(
        // Kind 0: by the signal's own scale; 100.004 is moved to 100.009 and stored truncated.
        ConvCase{"Plain100", 0, 100, 0, 0, 0, 0, -1, false, "100.004", true, 10000, "100.00"},
        ConvCase{"Plain100FileView", 0, 100, 0, 0, 0, 0, -1, true, "-2.5", true, -250, "-2.50"},
        ConvCase{"PlainInteger", 0, 1, 0, 0, 0, 0, -1, false, "37", true, 37, "37"},
        ConvCase{"PlainSignedTenths", 0, -10, 0, 0, 0, 0, -1, false, "-12.3", true, -123, "-12.3"},
        ConvCase{"PlainNoNumberIsZero", 0, 10, 0, 0, 0, 0, -1, false, "abc", true, 0, "0.0"},
        // Kinds 1 and 3: by the rated value.
        ConvCase{"Rated1", 1, 1, 50.0f, 4096, 100, 0, -1, false, "25.00", true, 2048, "25.00"},
        ConvCase{"Rated3", 3, 1, 380.0f, 16384, 10, 0, -1, false, "190.0", true, 8192, "190.0"},
        ConvCase{"Rated3Negative", 3, 1, 380.0f, 16384, 10, 0, -1, false, "-95.0", true, -4096, "-95.0"},
        // Kinds 2, 4, 6 by the term value P and its signed scale S; 5 by P + 2000.
        ConvCase{"Term2", 2, 1, 0, 4096, 10, 10, 150, false, "7.5", true, 2049, "7.5"},
        ConvCase{"Term4", 4, 1, 0, 16384, 100, 100, 500, false, "12.34", true, 40452, "12.34"},
        ConvCase{"Term6NegativeScale", 6, 1, 0, 2896, 10, -10, 150, false, "-7.5", true, 1448, "-7.5"},
        ConvCase{"Term5", 5, 1, 0, 32767, 10, 10, 1000, false, "10.0", true, 1092, "10.0"},
        ConvCase{"Term5ZeroParameter", 5, 1, 0, 32767, 10, 10, 0, false, "10.0", true, 1639, "10.0"},
        // A shown file converts kinds other than 0 by the rated value the file carries.
        ConvCase{"Term2FileView", 2, 1, 15.0f, 4096, 10, 10, -1, true, "7.5", true, 2049, "7.5"},
        ConvCase{"Term5FileView", 5, 1, 15.0f, 4096, 10, 10, -1, true, "7.5", true, 2049, "7.5"},
        ConvCase{"Term4FileView", 4, 1, 380.0f, 16384, 10, 10, -1, true, "190.0", true, 8192, "190.0"},
        ConvCase{"Term6FileView", 6, 1, 10.0f, 2896, 100, -10, -1, true, "-2.50", true, -725, "-2.50"},
        ConvCase{"Rated1FileView", 1, 1, 50.0f, 4096, 100, 0, -1, true, "25.00", true, 2048, "25.00"},
        // Zero divisors and a missing term: the raw value is shown and a typed value refused.
        ConvCase{"ZeroSignalScale", 0, 0, 0, 0, 0, 0, -1, false, "5", false, 123, "123"},
        ConvCase{"ZeroRatedValue", 1, 1, 0.0f, 4096, 10, 0, -1, false, "5", false, 123, "123"},
        ConvCase{"ZeroFullScale", 3, 1, 10.0f, 0, 10, 0, -1, false, "5", false, 123, "123"},
        ConvCase{"ZeroParameter", 2, 1, 0, 4096, 10, 10, 0, false, "5", false, 123, "123"},
        ConvCase{"ZeroTermScale", 4, 1, 0, 4096, 10, 0, 150, false, "5", false, 123, "123"},
        ConvCase{"NoTerm", 6, 1, 0, 4096, 10, 10, -1, false, "5", false, 123, "123"},
        ConvCase{"ZeroRatedValueFileView", 2, 1, 0.0f, 4096, 10, 10, 150, true, "5", false, 123, "123"},
        // A value beyond the 32-bit range is refused.
        ConvCase{"TooLarge", 0, 100, 0, 0, 0, 0, -1, false, "1e30", false, 7, "0.07"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the dialogs on a project -------------------------------------------------------------------

// Two drives of the same model, version and link (A and B) whose links lead nowhere.
class OsciDialogs : public AcqTest {
protected:
    // The oscilloscope settings are process-wide, so they are put into a known state here before
    // the drives are opened. The channel then gets a plain scale of 100 and raw limits of 500 and
    // -500, which the dialog shows as 5.00 and -5.00.
    void SetUp() override
    {
        AcqTest::SetUp();
        ResetOsciSettings(QString());
        SetOsciPageModified(false);
        SetOsciAxisRedraw(false);
        tagConverterInfo a = UdpRecord("KV300", "1.00", "A", "127.0.0.99", 0);
        tagConverterInfo b = UdpRecord("KV300", "1.00", "B", "127.0.0.98", 0);
        a.nOsciPort = b.nOsciPort = 0;
        // The order fixes the indices used below: Drive(0) is A, which owns the channel, and
        // Drive(1) is B, the one that must stay untouched.
        Open({a, b});
        ch = AddChannel(0, kRow);
        tagOsciChannel& c = Channel();
        c.nConvert = 0;
        c.sScale = 100;
        c.nRangeMax = 500;
        c.nRangeMin = -500;
        c.nLineWidth = 2;
        c.nLineStyle = 0;
        // Taken from drive B but also compared with drive A's row after refusals. That works
        // because both drives have the same model and version and so start with equal tables.
        rowBefore = Row(1);
    }
    // The dialog must go while its parent still exists. If the bar were destroyed first, Qt would
    // delete the dialog with it and the unique_ptr would delete it a second time.
    void TearDown() override
    {
        dlg.reset(); // a child of the bar
        AcqTest::TearDown();
        ResetOsciSettings(QString());
    }

    // A reference into the shared channel set, so what a test writes is what the next dialog
    // reads, and what OK stores is visible here at once.
    tagOsciChannel& Channel() { return GetOsciChannelSet()->aChannel[ch]; }
    // Returns a copy, which makes rowBefore a snapshot that later edits of the table cannot
    // change.
    tagSignalItem Row(int k) const { return GetSeatedSignalTable(Drive(k))->items[kRow]; }
    QString RangeFile(int k) const { return OsciDriveFilePath(Drive(k), OSCI_RANGE_FILE); }

    // Opens the dialog without a modal loop, so the test goes on and can drive the controls
    // itself. A previous dialog is replaced, and the new one takes up the channel as it is now;
    // tests therefore change the channel first and call this afterwards.
    CSignalProperty* Show()
    {
        dlg = std::make_unique<CSignalProperty>(ch, bar.get());
        dlg->show();
        return dlg.get();
    }
    // Both halves are needed: a dialog closed by Cancel is hidden as well, and the result tells
    // the two apart.
    bool Accepted() const { return !dlg->isVisible() && dlg->result() == QDialog::Accepted; }
    bool StillOpen() const { return dlg->isVisible(); }

    // The row of the signal table the channel is made from. The same number starts the signal's
    // line in the range file.
    static constexpr int kRow = 1;
    int ch = 0;
    tagSignalItem rowBefore;
    std::unique_ptr<CSignalProperty> dlg;
};

TEST_F(OsciDialogs, TheControlsAreLabelledByTheirKeysAndShowTheChannel)
{
    Show();
    EXPECT_EQ(Text("IDD406_Title"), dlg->windowTitle());
    EXPECT_EQ(Text("IDD406_1162"), Ctrl<QLabel>(dlg.get(), 1162)->text());
    // The text key and the control id are not the same number for this button: control 1142
    // carries the text of key 1168.
    EXPECT_EQ(Text("IDD406_1168"), Ctrl<QPushButton>(dlg.get(), 1142)->text());
    EXPECT_FALSE(Text("IDD406_1168").isEmpty());
    EXPECT_EQ(Channel().szName, Ctrl<QLabel>(dlg.get(), 1171)->text());
    EXPECT_EQ(QStringLiteral("5.00"), Ctrl<QLineEdit>(dlg.get(), 1167)->text());
    EXPECT_EQ(QStringLiteral("-5.00"), Ctrl<QLineEdit>(dlg.get(), 1169)->text());
    EXPECT_EQ(QStringLiteral("2"), Ctrl<QLineEdit>(dlg.get(), 1170)->text());
    EXPECT_EQ(QStringLiteral("0"), Ctrl<QLineEdit>(dlg.get(), 1239)->text());
    auto* style = Ctrl<QComboBox>(dlg.get(), 1089);
    ASSERT_EQ(2, style->count());
    EXPECT_EQ(Text("IDS_CSignalProperty_str2"), style->itemText(1));
    EXPECT_EQ(0, style->currentIndex());
    EXPECT_TRUE(Ctrl<QPushButton>(dlg.get(), 1142)->isEnabled());
}

TEST_F(OsciDialogs, ARangeEditWhileZoomedGoesToTheZoomEntryTheDrivesRowAndItsRangeFile)
{
    // The zoom level and the saved entry are both set, and the entry differs from the channel's
    // own 500 and -500, so the 3.00 shown below can only come from the entry.
    view->Trend().SetZoomUndo(1);
    GetOsciChannelSet()->zoomUndo.SaveEntry(ch, 300, -300);
    Show();
    EXPECT_EQ(QStringLiteral("3.00"), Ctrl<QLineEdit>(dlg.get(), 1167)->text());
    // Stored as 100.009 x 100 = 10000.9, truncated to 10000; the lower limit becomes -20.005 x 100
    // = -2000.5, truncated toward zero to -2000.
    Type(dlg.get(), 1167, QStringLiteral("100.004"));
    Type(dlg.get(), 1169, QStringLiteral("-20"));
    Ctrl<QComboBox>(dlg.get(), 1089)->setCurrentIndex(1);
    Click(dlg.get(), 1);
    ASSERT_TRUE(Accepted());
    EXPECT_TRUE(Asked().empty());

    const tagOsciZoomUndo::tagEntry& entry = GetOsciChannelSet()->zoomUndo.aEntry[ch];
    EXPECT_EQ(10000, entry.nUpper);
    EXPECT_EQ(-2000, entry.nLower);
    EXPECT_EQ(500, Channel().nRangeMax); // the channel's own range stays
    EXPECT_EQ(-500, Channel().nRangeMin);
    EXPECT_EQ(1, Channel().nLineStyle);
    EXPECT_EQ(10000, Row(0).maxVal);
    EXPECT_EQ(-2000, Row(0).minVal);
    const QByteArray file = ReadAll(RangeFile(0));
    EXPECT_TRUE(file.startsWith("ORVAMaxMin\r\n"));
    // The leading line break anchors the row number, so a line for row 11 or 21 would not pass for
    // row 1.
    EXPECT_TRUE(file.contains("\r\n" + QByteArray::number(kRow) + ",10000,-2000\r\n"));
    EXPECT_TRUE(file.endsWith("\r\n12345678\r\n"));
    // Drive B (same model and version, another name) keeps its range and writes nothing.
    EXPECT_EQ(rowBefore.maxVal, Row(1).maxVal);
    EXPECT_EQ(rowBefore.minVal, Row(1).minVal);
    EXPECT_FALSE(QFile::exists(RangeFile(1)));
    // The channel set of the project is saved by the same OK, beside the range file of the drive.
    EXPECT_TRUE(QFile::exists(ProjectFolder() + QStringLiteral("/OscChSave.ods")));
    EXPECT_TRUE(IsOsciPageModified());
    EXPECT_TRUE(IsOsciAxisRedraw());
}

TEST_F(OsciDialogs, ALiveTermConvertsByTheDrivesParameterAndAShownFileByItsRatedValue)
{
    tagOsciChannel& c = Channel();
    // Kind 2 has two possible divisors, the drive's live parameter and the rated value. Both start
    // equal to 15.0 (150 with scale 10, and 15.0f), and the test later doubles the parameter to
    // see which of them is used.
    c.nConvert = 2;
    c.nFullScale = 4096;
    c.nRatedScale = 10;
    c.nTermScale[0] = 10;
    c.fRated = 15.0f;
    // Names the parameter by the drive's serial and the two indices 0 and 3, the same ones
    // SetValue uses below.
    c.pTermValue[0] = {Drive(0)->GetSerial(), 0, 3};
    c.nRangeMax = 2049;
    ASSERT_TRUE(Drive(0)->SetValue(0, 3, 150));
    Show();
    EXPECT_EQ(QStringLiteral("7.5"), Ctrl<QLineEdit>(dlg.get(), 1167)->text()); // 2049 x 150 / 40960
    Type(dlg.get(), 1167, QStringLiteral("15"));
    Click(dlg.get(), 1);
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(4097, c.nRangeMax); // 4096 x 15.005 x 10 / 150, truncated

    // Raw 4097 now means 4097 x 300 / 40960 = 30.0 live, while a shown file must keep to its rated
    // value and still say 15.0. A parameter changed later must not alter how recorded data reads.
    ASSERT_TRUE(Drive(0)->SetValue(0, 3, 300));
    SetOsciFileView(true);
    Show();
    EXPECT_EQ(QStringLiteral("15.0"), Ctrl<QLineEdit>(dlg.get(), 1167)->text()); // 4097 x 15 / 4096
    SetOsciFileView(false);
    Show();
    EXPECT_EQ(QStringLiteral("30.0"), Ctrl<QLineEdit>(dlg.get(), 1167)->text());
    // Without the parameter's value the raw limit is shown and a typed one refused.
    c.pTermValue[0] = {};
    Show();
    EXPECT_EQ(QStringLiteral("4097"), Ctrl<QLineEdit>(dlg.get(), 1167)->text());
}

TEST_F(OsciDialogs, ARangeEditWithoutZoomGoesToTheChannel)
{
    Show();
    // Just the upper limit is typed: 7.005 x 100 = 700.5 is stored as 700. The lower one has to
    // keep its raw value, and the drive's row receives the pair.
    Type(dlg.get(), 1167, QStringLiteral("7"));
    Click(dlg.get(), 1);
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(700, Channel().nRangeMax);
    EXPECT_EQ(-500, Channel().nRangeMin);
    EXPECT_EQ(700, Row(0).maxVal);
    EXPECT_EQ(-500, Row(0).minVal);
}

// Refusals: the dialog stays open, nothing is stored, and Cancel keeps it so.
struct RefusalCase {
    const char* name;
    const char* upper;
    const char* lower;
    // The accepted widths lie between 0 and 5, both excluded as the cases show. The message cases
    // type a valid 3, which differs from the stored 2 and would be noticed if it were stored.
    const char* width;
    // With null the refusal is silent: no message is expected, and the width field is put back to
    // 1 instead.
    const char* key;   // the message, or null
    const char* after; // the width text after the refusal
};

// The parameter comes in through WithParamInterface because OsciDialogs already derives from the
// test base class; TestWithParam would bring in a second one.
class OsciRefusals : public OsciDialogs, public ::testing::WithParamInterface<RefusalCase> {};

// OK has to check everything before it stores anything. In the width cases the limits 9 and 1 are
// valid, so storing them before looking at the width would change the channel and fail here.
TEST_P(OsciRefusals, StoreNothing)
{
    const RefusalCase& k = GetParam();
    Show();
    Type(dlg.get(), 1167, QString::fromLatin1(k.upper));
    Type(dlg.get(), 1169, QString::fromLatin1(k.lower));
    Type(dlg.get(), 1170, QString::fromLatin1(k.width));
    Click(dlg.get(), 1);
    EXPECT_TRUE(StillOpen());
    // The whole list of messages is compared, so a second message or an unexpected one fails as
    // well.
    EXPECT_EQ(k.key ? std::vector<QString>{Text(k.key)} : std::vector<QString>{}, Asked());
    EXPECT_EQ(QString::fromLatin1(k.after), Ctrl<QLineEdit>(dlg.get(), 1170)->text());
    Click(dlg.get(), 2);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(500, Channel().nRangeMax);
    EXPECT_EQ(-500, Channel().nRangeMin);
    EXPECT_EQ(2, Channel().nLineWidth);
    EXPECT_EQ(rowBefore.maxVal, Row(0).maxVal);
    EXPECT_EQ(rowBefore.minVal, Row(0).minVal);
    EXPECT_FALSE(QFile::exists(RangeFile(0)));
    EXPECT_FALSE(IsOsciPageModified());
}

INSTANTIATE_TEST_SUITE_P(
    Ok, OsciRefusals,
    ::testing::Values(RefusalCase{"LowerAboveUpper", "1", "2", "3", "IDS_CSignalProperty_str3", "3"},
                      RefusalCase{"LowerEqualsUpper", "1", "1", "3", "IDS_CSignalProperty_str3", "3"},
                      RefusalCase{"WidthZero", "9", "1", "0", nullptr, "1"},
                      RefusalCase{"WidthFive", "9", "1", "5", nullptr, "1"},
                      RefusalCase{"LimitBeyondTheRawRange", "1e30", "1", "3", "IDS_CSignalProperty_str4", "3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OsciDialogs, ALimitThatCannotBeConvertedIsShownRawAndRefusedWhenTyped)
{
    // With a zero scale the limits appear as raw numbers, 500 instead of 5.00. A typed limit then
    // has no conversion, and only the text that was shown is accepted.
    Channel().sScale = 0; // no scale to divide by
    Show();
    EXPECT_EQ(QStringLiteral("500"), Ctrl<QLineEdit>(dlg.get(), 1167)->text());
    Type(dlg.get(), 1167, QStringLiteral("600"));
    Click(dlg.get(), 1);
    EXPECT_TRUE(StillOpen());
    EXPECT_EQ(std::vector<QString>{Text("IDS_CSignalProperty_str4")}, Asked());
    EXPECT_EQ(500, Channel().nRangeMax);
    // Left as shown, the raw limits stay and the rest is taken.
    Type(dlg.get(), 1167, QStringLiteral("500"));
    // The width is changed in the same OK to prove that limits which cannot be converted do not
    // block the other settings.
    Type(dlg.get(), 1170, QStringLiteral("4"));
    Click(dlg.get(), 1);
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(500, Channel().nRangeMax);
    EXPECT_EQ(-500, Channel().nRangeMin);
    EXPECT_EQ(4, Channel().nLineWidth);
}

// Three rounds over the same flag: set before and kept, clear and left clear, and clear with a
// real edit during an acquisition. An OK that assigned the result of the change test, instead of
// raising the flag, would lose the first one.
TEST_F(OsciDialogs, OkOnlyEverRaisesThePageModifiedFlag)
{
    // An inversion made before: an unchanged OK keeps it to be written back.
    SetOsciPageModified(true);
    Show();
    Click(dlg.get(), 1);
    ASSERT_TRUE(Accepted());
    EXPECT_TRUE(IsOsciPageModified());

    // Nothing changed before nor in the dialog: the flag stays clear.
    SetOsciPageModified(false);
    Show();
    Click(dlg.get(), 1);
    ASSERT_TRUE(Accepted());
    EXPECT_FALSE(IsOsciPageModified());

    // While an acquisition runs the change test says 0, and the flag is left as it is.
    SetOsciRunning(true);
    Show();
    Type(dlg.get(), 1170, QStringLiteral("3"));
    // The width was edited from 2 to 3, yet the test for changes answers 0 because the running
    // flag is set.
    EXPECT_EQ(0, dlg->IsChanged());
    Click(dlg.get(), 1);
    // Cleared before the assertion, because a failing ASSERT_TRUE leaves the test at once and
    // would skip it.
    SetOsciRunning(false);
    ASSERT_TRUE(Accepted());
    EXPECT_FALSE(IsOsciPageModified());
}

TEST_F(OsciDialogs, ARowTheDrivesTableLacksIsNotWritten)
{
    // The row number is used as an index into the drive's table, so it has to be checked against
    // the table first. The channel itself still takes the new limit of 800.
    Channel().nRow = 5000; // as a file or a fault waveform may carry
    Show();
    Type(dlg.get(), 1167, QStringLiteral("8"));
    Click(dlg.get(), 1);
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(800, Channel().nRangeMax);
    EXPECT_FALSE(QFile::exists(RangeFile(0)));
    EXPECT_EQ(rowBefore.maxVal, Row(0).maxVal);
}

TEST_F(OsciDialogs, ARangeFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen)
{
    // A folder in the file's place: no file can be put there.
    ASSERT_TRUE(QDir().mkpath(RangeFile(0)));
    Show();
    Type(dlg.get(), 1167, QStringLiteral("8"));
    Click(dlg.get(), 1);
    EXPECT_TRUE(StillOpen());
    EXPECT_EQ(std::vector<QString>{Text("IDS_CSignalProperty_str5").arg(QDir::toNativeSeparators(RangeFile(0)))},
              Asked());
}

TEST_F(OsciDialogs, TheColourIsStoredAtOnceAndCancelKeepsIt)
{
    // The helper is set up before the click, since the chooser runs modally and the click does not
    // return until it is closed.
    WhenShown<QColorDialog> chooser([](QColorDialog* d) {
        d->setCurrentColor(QColor(1, 2, 3));
        d->accept();
    });
    Show();
    Click(dlg.get(), 1166);
    EXPECT_EQ(1, chooser.Count());
    // Colours are kept with red in the lowest byte, so red 1, green 2, blue 3 is 0x030201 and not
    // 0x010203.
    EXPECT_EQ(0x030201u, Channel().crColor);
    EXPECT_EQ(1, dlg->IsChanged());
    Click(dlg.get(), 2);
    EXPECT_EQ(0x030201u, Channel().crColor);
}

// --- the time shift ------------------------------------------------------------------------------

struct ShiftCase {
    const char* name;
    // Milliseconds as typed. They are rounded to whole milliseconds, and one millisecond is two
    // samples: "1.5" becomes 2 ms and moves 4 samples, "0.4" becomes 0 and closes the dialog
    // without moving any.
    const char* text;
    int button;  // 1142 left, 1178 right
    int samples; // how far the ring moves to the left (negative: right); 0 none
    // False for the refused texts: the message appears, the dialog stays open and the ring is
    // unchanged.
    bool closes;
};

class OsciShift : public OsciDialogs, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(OsciShift, RotatesTheWholeRing)
{
    const ShiftCase& k = GetParam();
    int* buf = GetOsciSampleBuffers()[ch];
    // The ramp repeats after 50000 samples, well above the largest shift of 4000, so a sample from
    // the wrong place within that reach has another value.
    for (int i = 0; i < OSCI_RING_SAMPLES; ++i)
        buf[i] = i % 50000;
    // The ring is rotated in place, so the expected values need a copy made beforehand.
    const std::vector<int> before(buf, buf + OSCI_RING_SAMPLES);
    Show();
    Type(dlg.get(), 1239, QString::fromLatin1(k.text));
    Click(dlg.get(), k.button);
    EXPECT_EQ(k.closes, Accepted());
    EXPECT_EQ(k.closes ? std::vector<QString>{} : std::vector<QString>{Text("IDD406_1170")}, Asked());
    const int n = OSCI_RING_SAMPLES;
    // The places checked are those at both ends, where the rotation wraps, and one in the middle.
    // The remainder is taken twice because it can be negative in C++: for index 0 and a shift of
    // -2 it is -2, and adding n gives n - 2.
    for (int i : {0, 1, 2, 1000, n - 3, n - 2, n - 1})
        EXPECT_EQ(before[static_cast<size_t>(((i + k.samples) % n + n) % n)], buf[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Buttons, OsciShift,
                         ::testing::Values(ShiftCase{"OneMsLeft", "1", 1142, 2, true},
                                           ShiftCase{"OneMsRight", "1", 1178, -2, true},
                                           ShiftCase{"RoundedToTwoMs", "1.5", 1142, 4, true},
                                           ShiftCase{"AtMost2000Ms", "2000", 1178, -4000, true},
                                           ShiftCase{"BelowHalfAMsShiftsNothing", "0.4", 1142, 0, true},
                                           ShiftCase{"Beyond2000IsRefused", "2000.5", 1142, 0, false},
                                           ShiftCase{"NegativeIsRefused", "-1", 1178, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OsciDialogs, LeftByOneMsPutsSamplesZeroAndOneAtTheEnd)
{
    int* buf = GetOsciSampleBuffers()[ch];
    // The filler differs from the three marked samples, so each of them can be recognised wherever
    // it lands.
    std::fill_n(buf, OSCI_RING_SAMPLES, 9);
    buf[0] = 100;
    buf[1] = 101;
    buf[2] = 102;
    Show();
    // The first argument chooses the direction, 1 being left; the second is the time in
    // milliseconds. The two oldest places wrap to the end in their order, and sample 2 moves to
    // the front.
    dlg->ShiftChannel(1, 1);
    EXPECT_EQ(100, buf[OSCI_RING_SAMPLES - 2]);
    EXPECT_EQ(101, buf[OSCI_RING_SAMPLES - 1]);
    EXPECT_EQ(102, buf[0]);
    dlg->ShiftChannel(1, MAX_TIME_SHIFT_MS + 1); // too far: nothing
    EXPECT_EQ(102, buf[0]);
}

// The call blocks until the dialog closes, so the answer is prepared in advance. The count that
// stays at 1 after the two rejected calls proves that no dialog was opened for them.
TEST_F(OsciDialogs, TheEntryPointOpensTheDialogModallyForAUsedChannel)
{
    WhenShown<CSignalProperty> answer([](CSignalProperty* d) {
        Type(d, 1170, QStringLiteral("3"));
        Click(d, 1);
    });
    EXPECT_EQ(QDialog::Accepted, OpenSignalProperty(view.get(), bar.get(), ch));
    EXPECT_EQ(1, answer.Count());
    EXPECT_EQ(3, Channel().nLineWidth);
    EXPECT_EQ(QDialog::Rejected, OpenSignalProperty(view.get(), bar.get(), ch + 1)); // unused
    EXPECT_EQ(QDialog::Rejected, OpenSignalProperty(view.get(), bar.get(), 20));
    EXPECT_EQ(1, answer.Count());
}

TEST_F(OsciDialogs, OnceTheViewsAreInstalledADoubleClickInTheListOpensTheDialogForItsChannel)
{
    InstallOsciViews();
    bar->RefreshList();
    CReportCtrl* list = bar->List();
    int row = -1;
    // The list may order its rows differently from the channels, so the row is found by the
    // channel number in the low byte of the row data.
    for (int r = 0; r < list->GetRowCount(); ++r)
        if (static_cast<int>(list->GetRowData(r) & 0xFF) == ch)
            row = r;
    ASSERT_GE(row, 0);
    WhenShown<CSignalProperty> answer([](CSignalProperty* d) {
        Type(d, 1170, QStringLiteral("4"));
        Click(d, 1);
    });
    list->SelectRowAlone(row);
    list->OnDblClk(row, 5);
    EXPECT_EQ(1, answer.Count());
    EXPECT_EQ(4, Channel().nLineWidth);
    // The hooks are process-wide and would otherwise reach into the tests that run after this one.
    SetSignalPropertyHook(nullptr);
    SetTrendMessageFunc(nullptr);
    PlaceholderMakers().osciFrameView = nullptr;
}

// --- the colour dialog ---------------------------------------------------------------------------

// While it lives, files the process writes are cut at a few bytes: a write fails as on a full disk.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is set, because its default action ends the process;
    // once ignored, a write past the limit just fails with an error. Only the soft limit is
    // lowered, as an ordinary process could not raise the hard one again.
    FileSizeLimit()
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit small = previous_;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Undone in the reverse order, so that there is no moment at which the limit is in force and
    // the signal can end the process. The limit counts for the whole process, so an object of this
    // class should live just around the one action under test.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

class ColourDialog : public OsciDialogs {
protected:
    QString ColourFile() const { return OsciColorFilePath(ProjectFolder()); }
    // The view made again, as the oscilloscope window is, reading the colour file.
    void RemakeView()
    {
        bar.reset();
        view.reset();
        view = std::make_unique<CFormviewOsciView>();
        bar = std::make_unique<CFormviewOsciListBar>(view.get());
    }
    std::unique_ptr<CDlgColorSet> OpenDialog()
    {
        auto d = std::make_unique<CDlgColorSet>(view.get());
        d->show();
        return d;
    }
    // Colour button id answered with the colour.
    void Choose(CDlgColorSet* d, int id, QColor colour)
    {
        WhenShown<QColorDialog> chooser([colour](QColorDialog* c) {
            c->setCurrentColor(colour);
            c->accept();
        });
        Click(d, id);
        EXPECT_EQ(1, chooser.Count());
    }
    void ChooseFolder(CDlgColorSet* d, const QString& folder)
    {
        WhenShown<QFileDialog> browser([folder](QFileDialog* f) {
            f->setDirectory(folder);
            // The accept of QFileDialog is protected while that of QDialog is public, so the call
            // goes through the base class and still reaches the override.
            static_cast<QDialog*>(f)->accept(); // QFileDialog's own accept, which takes the folder
        });
        Click(d, 1248);
        EXPECT_EQ(1, browser.Count());
    }
    QByteArray SettingsText() const { return ReadAll(GetSoftSettingsPath()); }
};

TEST_F(ColourDialog, EveryColourChooserStartsFromTheColourItChanges)
{
    // The settings dialog's buttons from the colours as edited so far, the signal properties'
    // from the channel's colour.
    auto d = OpenDialog();
    // Button 1142 is edited first and not saved, so its chooser must start from the edited colour.
    // The other four still have their defaults.
    Choose(d.get(), 1142, QColor(10, 20, 30));
    const struct {
        int button;
        QColor initial;
    } buttons[] = {{1142, QColor(10, 20, 30)},
                   {1178, QColor(230, 230, 230)},
                   {1237, QColor(0, 0, 0)},
                   {1239, QColor(0, 0, 255)},
                   {1238, QColor(200, 200, 200)}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        QColor shown;
        WhenShown<QColorDialog> chooser([&shown](QColorDialog* c) {
            shown = c->currentColor();
            // Rejected so that looking at a colour leaves it unchanged for the next rounds.
            c->reject();
        });
        Click(d.get(), b.button);
        ASSERT_EQ(1, chooser.Count());
        EXPECT_EQ(b.initial, shown);
    }
    Click(d.get(), 1241);
    QColor shown;
    WhenShown<QColorDialog> chooser([&shown](QColorDialog* c) {
        shown = c->currentColor();
        c->reject();
    });
    Show();
    Click(dlg.get(), 1166);
    ASSERT_EQ(1, chooser.Count());
    EXPECT_EQ(OsciQColor(Channel().crColor), shown);
}

// The record folder's browser starts in the folder chosen so far, else in the project's folder.
TEST_F(ColourDialog, TheFolderBrowserStartsInTheChosenFolderElseBesideTheProject)
{
    // The browse button is enabled only with automatic saving on, so the click would have no
    // effect otherwise.
    SetOsciAutoSave(true);
    std::vector<QString> starts;
    WhenShown<QFileDialog> browser([&](QFileDialog* f) {
        // A canonical path resolves symbolic links, which a temporary folder may contain. It is
        // empty for a folder that does not exist, so it has to be taken here, while the chosen
        // folder is still present.
        starts.push_back(QFileInfo(f->directory().absolutePath()).canonicalFilePath());
        f->reject();
    });
    const QString chosen = ProjectFolder() + QStringLiteral("/records");
    ASSERT_TRUE(QDir().mkpath(chosen));
    for (const QString& folder : {QString(), chosen}) {
        SetOsciSavePath(folder);
        auto d = OpenDialog();
        Click(d.get(), 1248);
    }
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    const QString project = QFileInfo(ProjectFolder()).canonicalFilePath();
    EXPECT_EQ(starts, (std::vector<QString>{project, project + QStringLiteral("/records")}));
}

TEST_F(ColourDialog, TheControlsAreLabelledByTheirKeysAndShowTheSettings)
{
    SetOsciAutoSave(false);
    SetOsciSavePath(QStringLiteral("/records"));
    auto d = OpenDialog();
    EXPECT_EQ(Text("CDlgColorSet_103"), d->windowTitle());
    EXPECT_EQ(Text("CDlgColorSet_104"), Ctrl<QPushButton>(d.get(), 1240)->text());
    EXPECT_EQ(Text("CDlgColorSet_112"), Ctrl<QPushButton>(d.get(), 1239)->text());
    EXPECT_EQ(Text("CDlgColorSet_117"), Ctrl<QCheckBox>(d.get(), 1268)->text());
    EXPECT_FALSE(Text("CDlgColorSet_117").isEmpty());
    EXPECT_FALSE(Ctrl<QCheckBox>(d.get(), 1245)->isChecked());
    EXPECT_FALSE(Ctrl<QPushButton>(d.get(), 1248)->isEnabled());
    EXPECT_FALSE(Ctrl<QLineEdit>(d.get(), 1247)->isEnabled());
    // Switching automatic saving off disables the folder field but does not hide the stored
    // folder.
    EXPECT_EQ(QStringLiteral("/records"), Ctrl<QLineEdit>(d.get(), 1247)->text());
    Toggle(d.get(), 1245);
    EXPECT_TRUE(Ctrl<QPushButton>(d.get(), 1248)->isEnabled());
    // The member follows the check box at once, before Save has been pressed.
    EXPECT_EQ(1, d->m_bAutoSave);
}

TEST_F(ColourDialog, SaveWritesTheFileAndRepaintsTheViewWithTheNewColours)
{
    view->resize(200, 100);
    view->show();
    // Lets the first painting of the shown view finish before the counter is installed, so that it
    // is not mistaken for the repaint after Save.
    QCoreApplication::processEvents();
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            // The event is only counted and passed on, so the view still paints itself.
            return false;
        }
    } counter(&paints);
    view->installEventFilter(&counter);

    auto d = OpenDialog();
    Choose(d.get(), 1142, QColor(10, 0, 0));   // colour 1
    Choose(d.get(), 1239, QColor(0, 0, 128));  // colour 4, the frame
    Choose(d.get(), 1238, QColor(50, 60, 70)); // colour 5, the grid
    // The choosers change a copy held by the dialog; the shared colour keeps its white until Save.
    EXPECT_EQ(0xFFFFFFu, GetOsciColor1());     // nothing before Save
    Click(d.get(), 1240);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(QDialog::Accepted, d->result());
    EXPECT_EQ(0x00000Au, GetOsciColor1());
    EXPECT_EQ(0x800000u, GetOsciColor4());
    EXPECT_EQ(0x463C32u, GetOsciColor5());
    // The trend holds its own frame and grid colours, so Save has to hand the new ones on as well
    // as store them.
    EXPECT_EQ(0x800000u, view->Trend().GetFrameColor());
    EXPECT_EQ(0x463C32u, view->Trend().GetGridColor());
    // The 31 bytes are the first line with its line break, 26 in all, and the first colour. That
    // colour takes five bytes instead of four because its red value 10 is a line feed and is
    // written with a carriage return before it.
    const QByteArray file = ReadAll(ColourFile());
    // RGB(10, 0, 0) first: 0D 0A 00 00 00 after the magic line.
    EXPECT_EQ(QByteArray("ORVAOsciColorSet20140731\r\n") + QByteArray("\r\n") + QByteArray(3, '\0'), file.left(31));
    QCoreApplication::processEvents();
    EXPECT_GT(paints, 0);
    view->removeEventFilter(&counter);

    // A view made again for the project reads the colours back.
    d.reset();
    ResetOsciSettings(QString());
    RemakeView();
    EXPECT_EQ(0x00000Au, GetOsciColor1());
    EXPECT_EQ(0x463C32u, view->Trend().GetGridColor());
    EXPECT_EQ(ProjectFolder(), GetOsciSavePath());
}

TEST_F(ColourDialog, AFolderChosenBeforeAutoSaveIsSwitchedOffLeavesTheOldFolder)
{
    SetOsciAutoSave(true);
    SetOsciSavePath(QStringLiteral("/old/records"));
    TempDir chosen;
    auto d = OpenDialog();
    ChooseFolder(d.get(), QString::fromStdString(chosen.path().string()));
    EXPECT_EQ(QString::fromStdString(chosen.path().string()), Ctrl<QLineEdit>(d.get(), 1247)->text());
    // Switched off after the choice, so the new folder is still in the field when Save is pressed
    // but must be ignored. The file then carries the old folder together with FALSE.
    Toggle(d.get(), 1245);
    Click(d.get(), 1240);
    EXPECT_FALSE(GetOsciAutoSave());
    EXPECT_EQ(QStringLiteral("/old/records"), GetOsciSavePath());
    EXPECT_TRUE(ReadAll(ColourFile()).endsWith("FALSE\r\n/old/records\r\n12345678\r\n"));
}

TEST_F(ColourDialog, AFolderChosenWithAutoSaveOnIsTaken)
{
    SetOsciAutoSave(true);
    SetOsciSavePath(QStringLiteral("/old/records"));
    TempDir chosen;
    const QString folder = QString::fromStdString(chosen.path().string());
    auto d = OpenDialog();
    ChooseFolder(d.get(), folder);
    Click(d.get(), 1240);
    EXPECT_TRUE(GetOsciAutoSave());
    EXPECT_EQ(folder, GetOsciSavePath());
    EXPECT_TRUE(ReadAll(ColourFile()).endsWith("TRUE\r\n" + folder.toUtf8() + "\r\n12345678\r\n"));
}

TEST_F(ColourDialog, CancelChangesNothing)
{
    SetOsciSetFlag(false);
    // A file is written first, so that Cancel can be shown to leave its bytes as they were rather
    // than merely not to create one.
    ASSERT_TRUE(WriteOsciColorFile(ProjectFolder(), false));
    const QByteArray file = ReadAll(ColourFile());
    const QByteArray settings = SettingsText();
    auto d = OpenDialog();
    // One change of each sort is made: a colour, automatic saving and the oscilloscope option.
    // Each has its own check after Cancel.
    Choose(d.get(), 1178, QColor(1, 1, 1));
    Toggle(d.get(), 1245);
    Toggle(d.get(), 1268);
    Click(d.get(), 1241);
    EXPECT_EQ(QDialog::Rejected, d->result());
    EXPECT_EQ(0xE6E6E6u, GetOsciColor2());
    EXPECT_FALSE(GetOsciAutoSave());
    EXPECT_FALSE(GetOsciSetFlag());
    EXPECT_EQ(file, ReadAll(ColourFile()));
    EXPECT_EQ(settings, SettingsText());
}

TEST_F(ColourDialog, TheOscilloscopeOptionIsWrittenTrueOrFalse)
{
    SetOsciSetFlag(false);
    // The second round builds on the first: Save has stored the option as true, the new dialog
    // starts from that, and the same toggle now leads to FALSE.
    for (const char* stored : {"OSCI-SET=TRUE", "OSCI-SET=FALSE"}) {
        auto d = OpenDialog();
        Toggle(d.get(), 1268);
        Click(d.get(), 1240);
        EXPECT_TRUE(SettingsText().contains(stored)) << stored;
    }
}

TEST_F(ColourDialog, AColourFileThatCannotBeWrittenIsReportedAndTheOldFileStaysWhole)
{
    ASSERT_TRUE(WriteOsciColorFile(ProjectFolder(), false));
    const QByteArray file = ReadAll(ColourFile());
    auto d = OpenDialog();
    Choose(d.get(), 1142, QColor(10, 20, 30));
    {
        // The limit covers the click alone, so that reading the files back and the later tests are
        // not affected. The colour file is longer than 16 bytes, so writing it must fail partway.
        FileSizeLimit full;
        Click(d.get(), 1240);
    }
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(std::vector<QString>{Text("IDS_CDlgColorSet_str1").arg(QDir::toNativeSeparators(ColourFile()))}, Asked());
    // The old content must survive, so the new content may not be written straight over it. The
    // count below also shows that the failed attempt left no further file beside it.
    EXPECT_EQ(file, ReadAll(ColourFile()));
    EXPECT_EQ(1u, QDir(ProjectFolder()).entryList({QStringLiteral("OsciColorSet*")}, QDir::Files).size());
}

TEST_F(ColourDialog, AViewOfAProjectWithADamagedColourFileTakesTheDefaults)
{
    QFile f(ColourFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line differs in its last digit from the one Save writes. Nothing after it may be
    // taken over, neither the TRUE nor the folder, although both are readable.
    f.write(QByteArray("ORVAOsciColorSet20140730\r\n12345678\r\n") + QByteArray(20, '\x05') +
            "TRUE\r\n/x\r\n12345678\r\n");
    f.close();
    // Puts a wrong value in place first, so that the default must really be set again and cannot
    // simply be left over.
    SetOsciColor1(5);
    RemakeView();
    EXPECT_EQ(0xFFFFFFu, GetOsciColor1());
    EXPECT_EQ(0xC8C8C8u, view->Trend().GetGridColor());
    EXPECT_FALSE(GetOsciAutoSave());
    EXPECT_EQ(ProjectFolder(), GetOsciSavePath());
}

// --- a drive that samples ------------------------------------------------------------------------

class SamplingDrive : public AcqTest {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        // The simulated drive has to be running before the project is opened, because the record
        // needs the port the simulation reports.
        sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.2", 0}});
        ASSERT_TRUE(sim->Ok());
        Open({UdpRecord("KV300", "1.00", "S", "127.0.0.2", sim->UdpPort(0))});
        ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    }
    // Builds a dialog of its own for each question, so the answer reflects the running state at
    // that moment. The two buttons and the time field must agree: a mixture leaves both flags
    // false and fails.
    bool ShiftEnabled(int channel)
    {
        CSignalProperty d(channel, bar.get());
        d.show();
        bool all = true;
        bool none = true;
        for (int id : {1142, 1178, 1239}) {
            all = all && Ctrl(&d, id)->isEnabled();
            none = none && !Ctrl(&d, id)->isEnabled();
        }
        EXPECT_TRUE(all || none);
        return all;
    }
    std::unique_ptr<Simulation> sim;
};

TEST_F(SamplingDrive, TheShiftControlsAreDisabledWhileADriveSamples)
{
    const int channel = AddChannel(0, 0);
    EXPECT_TRUE(ShiftEnabled(channel));
    bar->OnRun();
    // Starting takes effect through the event loop, so the test waits until both the drive and the
    // view report it. Stopping is awaited in the same way, since asking in between could meet
    // either state.
    ASSERT_TRUE(PumpUntil([&] { return Drive(0)->osciActive && view->IsRunning(); }));
    EXPECT_FALSE(ShiftEnabled(channel));
    bar->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning() && !Drive(0)->osciActive; }));
    EXPECT_TRUE(ShiftEnabled(channel));
}

} // namespace

KIVORA_QT_TEST_MAIN()
