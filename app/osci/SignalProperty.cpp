/*
 * Converts a channel's range limits between raw integers and text in the channel's unit, and runs
 * the modal dialog that edits those limits, the curve's look and a time shift. Display and input
 * choose their formula through the same function and share one precondition test, so the two
 * directions accept the same channels. The dialog holds pointers into the live channel set rather
 * than a copy, and keeps the texts shown at opening to tell later what was edited. OK parses and
 * checks into locals first, then stores under the trend lock, then passes the raw limits to the
 * matching drives, one after the other. The colour button and the shift buttons act on their own,
 * outside that sequence.
 */
#include "SignalProperty.h"

#include "CrtText.h"
#include "DlgColorSet.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "Machine.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "OsciChannelRules.h"
#include "OsciDriveFiles.h"
#include "OsciUiHelpers.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace {

using osciui::Text;

// How a channel's range converts: by its own scale, by its rated value, or by the value P of its
// first conversion term (P + 2000 for kind 5). A shown file has no drive parameters: its kinds
// other than 0 convert by the rated value the file carries.
enum class Way { Plain, Rated, Term, Term2000 };

// Kinds 0, 1 and 3, and kinds not listed here, convert the same way for live data and for a shown
// file; only 2, 4, 5 and 6 depend on fileView. In a file view no result needs a term value.
Way WayOf(const tagOsciChannel& c, bool fileView)
{
    switch (c.nConvert) {
    case 1:
    case 3: return Way::Rated;
    case 2:
    case 4:
    case 6: return fileView ? Way::Rated : Way::Term;
    case 5: return fileView ? Way::Rated : Way::Term2000;
    default: return Way::Plain;
    }
}

// The divisor of the display of kinds 2, 4, 5 and 6: an integer product, signed.
long long TermDivisor(const tagOsciChannel& c)
{
    // Both factors are widened before the multiplication: 100000 * 100000 gives 10000000000
    // instead of overflowing a 32-bit int.
    return static_cast<long long>(c.nFullScale) * static_cast<long long>(c.nTermScale[0]);
}

// Reads through term without a test, so callers must have passed CanConvertSignalRange first. For
// Term2000 the result is at least 2000, because the term is unsigned.
int TermP(const std::uint16_t* term, Way way) { return static_cast<int>(*term) + (way == Way::Term2000 ? 2000 : 0); }

// Digits after the point: the characters of the number printed with "%d", less one (less one
// more for a negative scale).
int DigitsOf(int scale) { return std::max(0, static_cast<int>(QString::number(scale).size()) - 1); }
// A scale of 100 gives 2 decimals ("100" has three characters), and -100 gives 2 as well, since
// the minus sign counted by DigitsOf is taken off again. A scale of 0 or 1 gives none.
int PlainDecimals(short sScale) { return std::max(0, DigitsOf(sScale) - (sScale < 0 ? 1 : 0)); }

using osciui::WithId;

} // namespace

// --- the range conversion ----------------------------------------------------------------------

bool CanConvertSignalRange(const tagOsciChannel& c, bool fileView, const std::uint16_t* term)
{
    // Each case tests the divisors of both directions. For Rated, nFullScale divides when showing
    // and fRated when reading back. For Term the full-scale product and the term value play those
    // parts. Term2000 needs no test of the term's value, since adding 2000 keeps that divisor
    // above zero.
    switch (WayOf(c, fileView)) {
    case Way::Plain: return c.sScale != 0;
    case Way::Rated: return c.nFullScale != 0 && c.fRated != 0.0f && std::isfinite(c.fRated);
    case Way::Term: return term && *term != 0 && TermDivisor(c) != 0;
    case Way::Term2000: return term && TermDivisor(c) != 0;
    }
    return false;
}

// Gives the plain integer when no conversion is possible. The number of decimals comes from sScale
// for the Plain way and from nRatedScale for the others, so a rated scale of 100 shows two
// decimals.
QString SignalRangeText(const tagOsciChannel& c, int raw, bool fileView, const std::uint16_t* term)
{
    if (!CanConvertSignalRange(c, fileView, term))
        return QString::number(raw);
    const Way way = WayOf(c, fileView);
    const int dc = DigitsOf(c.nRatedScale);
    switch (way) {
    case Way::Plain: {
        // Returning the integer directly keeps every digit: a float cannot hold 16777217 exactly
        // and would show 16777216.
        if (c.sScale == 1)
            return QString::number(raw);
        // The scale is widened to int before abs, so -32768 becomes 32768, which a short could not
        // hold. With a scale of 100, or -100, raw 1234 is shown as 12.34.
        const float x = static_cast<float>(raw) / static_cast<float>(std::abs(static_cast<int>(c.sScale)));
        return FormatFixed(static_cast<double>(x), PlainDecimals(c.sScale));
    }
    case Way::Rated: {
        // For example, raw 8192 with a rated value of 3.5 and a full scale of 16384 gives 1.75.
        const float x = static_cast<float>(raw) * c.fRated / static_cast<float>(c.nFullScale);
        return FormatFixed(static_cast<double>(x), dc);
    }
    case Way::Term:
    case Way::Term2000: {
        // With raw 5000, a full scale of 10000, a term scale of 10 and a term value of 300, this
        // is 5000 * 300 / 100000 = 15. Kind 5 uses 2300 in place of 300 and gives 115.
        const float x =
            static_cast<float>(raw) * static_cast<float>(TermP(term, way)) / static_cast<float>(TermDivisor(c));
        return FormatFixed(static_cast<double>(x), dc);
    }
    }
    return QString::number(raw);
}

// Solves the formulas of SignalRangeText for the raw value. On failure *raw is left untouched, so
// a caller can preset it with the value to keep; raw may be null to test only.
bool SignalRangeRaw(const tagOsciChannel& c, double typed, bool fileView, const std::uint16_t* term, int* raw)
{
    if (!CanConvertSignalRange(c, fileView, term) || !std::isfinite(typed))
        return false;
    // Moved away from zero, so that a value typed as shown converts back to what was shown.
    const double v = typed > 0.0 ? typed + 0.005 : typed < 0.0 ? typed - 0.005 : typed;
    const double full = static_cast<double>(c.nFullScale);
    double r = 0.0;
    const Way way = WayOf(c, fileView);
    switch (way) {
    case Way::Plain: r = std::abs(static_cast<double>(c.sScale)) * v; break;
    case Way::Rated: r = full * v / static_cast<double>(c.fRated); break;
    case Way::Term:
    case Way::Term2000:
        r = full * v * static_cast<double>(c.nTermScale[0]) / static_cast<double>(TermP(term, way));
        break;
    }
    // With a Plain scale of 100, typed 12.34 has become 12.345 and then about 1234.5, which is cut
    // to 1234. Without the offset, a product just below 1234 would be cut to 1233.
    r = std::trunc(r);
    // The range is tested before the cast, because converting a double that does not fit into an
    // int is undefined behaviour.
    if (!std::isfinite(r) || r < static_cast<double>(INT_MIN) || r > static_cast<double>(INT_MAX))
        return false;
    if (raw)
        *raw = static_cast<int>(r);
    return true;
}

// --- the dialog --------------------------------------------------------------------------------

CSignalProperty::CSignalProperty(int channel, QWidget* parent) : QDialog(parent), m_nChannel(channel)
{
    setObjectName(QStringLiteral("SignalProperty"));
    setProperty("ctrlId", kDialogId);
    COsciChannelSet* set = GetOsciChannelSet();
    // The index is tested before it is used on the array. For an unused or out-of-range channel
    // m_pChannel stays null; the controls are still built, and the handlers that use the channel
    // test for null.
    if (channel >= 0 && channel < OSCI_CHANNEL_COUNT && set->aChannel[channel].bUsed) {
        m_pChannel = &set->aChannel[channel];
        m_nZoomMarker = set->zoomUndo.nMarker;
        m_pEntry = &set->zoomUndo.aEntry[channel];
    }

    auto* outer = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(WithId(new QLabel(this), 1159, "IDD406_1159"));
    nameRow->addWidget(WithId(new QLabel(this), 1171, nullptr), 1);
    outer->addLayout(nameRow);

    auto* range = WithId(new QGroupBox(this), 1157, "IDD406_1157");
    auto* rangeGrid = new QGridLayout(range);
    m_editUpper = WithId(new QLineEdit(range), 1167, nullptr);
    m_editLower = WithId(new QLineEdit(range), 1169, nullptr);
    rangeGrid->addWidget(WithId(new QLabel(range), 1162, "IDD406_1162"), 0, 0);
    rangeGrid->addWidget(m_editUpper, 0, 1);
    rangeGrid->addWidget(WithId(new QLabel(range), 1163, "IDD406_1163"), 1, 0);
    rangeGrid->addWidget(m_editLower, 1, 1);
    outer->addWidget(range);

    auto* line = WithId(new QGroupBox(this), 1158, "IDD406_1158");
    auto* lineGrid = new QGridLayout(line);
    m_editWidth = WithId(new QLineEdit(line), 1170, nullptr);
    m_comboStyle = WithId(new QComboBox(line), 1089, nullptr);
    auto* colour = WithId(new QPushButton(line), 1166, "IDD406_1166");
    // Qt makes push buttons in a dialog auto-default, which lets a focused button take the Enter
    // key. Switching that off here and on the shift and cancel buttons leaves Enter to OK.
    colour->setAutoDefault(false);
    lineGrid->addWidget(WithId(new QLabel(line), 1164, "IDD406_1164"), 0, 0);
    lineGrid->addWidget(m_editWidth, 0, 1);
    lineGrid->addWidget(WithId(new QLabel(line), 1165, "IDD406_1165"), 1, 0);
    lineGrid->addWidget(m_comboStyle, 1, 1);
    lineGrid->addWidget(colour, 2, 1);
    outer->addWidget(line);

    auto* shift = new QGridLayout;
    m_editShift = WithId(new QLineEdit(this), 1239, nullptr);
    m_btnLeft = WithId(new QPushButton(this), 1142, "IDD406_1168");
    m_btnRight = WithId(new QPushButton(this), 1178, "IDD406_1169");
    m_btnLeft->setAutoDefault(false);
    m_btnRight->setAutoDefault(false);
    shift->addWidget(WithId(new QLabel(this), 1237, "IDD406_1167"), 0, 0);
    shift->addWidget(m_editShift, 0, 1);
    shift->addWidget(WithId(new QLabel(this), 1238, "IDD406_1238"), 0, 2);
    shift->addWidget(m_btnLeft, 1, 1);
    shift->addWidget(m_btnRight, 1, 2);
    outer->addLayout(shift);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = WithId(new QPushButton(this), 1, "IDD406_1");
    ok->setDefault(true);
    auto* cancel = WithId(new QPushButton(this), 2, "IDD406_2");
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    connect(colour, &QPushButton::clicked, this, [this] { OnBnClickedColor(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnLeft, &QPushButton::clicked, this, [this] { OnBnClickedShiftLeft(); });
    connect(m_btnRight, &QPushButton::clicked, this, [this] { OnBnClickedShiftRight(); });

    // Must come last: it fills the controls created above and reads the channel and zoom pointers.
    OnInitDialog();
}

// When this returns false the value must not be used; callers then pass a null term to the
// conversions.
bool CSignalProperty::TermValue(std::uint16_t* value) const
{
    return m_pChannel && ReadOsciTermValue(m_pChannel->pTermValue[0], value);
}

void CSignalProperty::OnInitDialog()
{
    setWindowTitle(Text("IDD406_Title"));
    m_editShift->setText(QStringLiteral("0"));
    // No stream may write the ring while it is rotated.
    bool sampling = false;
    CMachineManager* list = GetMachineManager();
    // One active drive is enough, whichever drive the channel names, and the search stops there.
    for (int k = 0; k < list->GetMachineCount() && !sampling; ++k)
        sampling = list->GetMachine(k)->osciActive;
    m_btnLeft->setEnabled(!sampling);
    m_btnRight->setEnabled(!sampling);
    m_editShift->setEnabled(!sampling);

    // The position in the list is the stored style number, the first entry being 0. Both entries
    // must exist before the current index is set below.
    m_comboStyle->addItem(Text("IDS_CSignalProperty_str1"));
    m_comboStyle->addItem(Text("IDS_CSignalProperty_str2"));
    if (!m_pChannel)
        return;
    const tagOsciChannel& c = *m_pChannel;
    // The result of the lookup is used without a test, so the constructor has to create label 1171
    // under exactly this object name.
    findChild<QLabel*>(QStringLiteral("ctrl1171"))->setText(c.szName);
    m_strNote = c.szNote;
    // OK picks the pair by the same marker, read once in the constructor, so the limits shown are
    // the ones it replaces.
    const int upper = m_nZoomMarker ? m_pEntry->nUpper : c.nRangeMax;
    const int lower = m_nZoomMarker ? m_pEntry->nLower : c.nRangeMin;
    std::uint16_t p = 0;
    const bool hasTerm = TermValue(&p);
    const bool fileView = IsOsciFileView();
    // A failed read is passed as null, not as 0: kind 5 would take 0 for a real term and convert
    // with 2000.
    m_strUpper = SignalRangeText(c, upper, fileView, hasTerm ? &p : nullptr);
    m_strLower = SignalRangeText(c, lower, fileView, hasTerm ? &p : nullptr);
    m_editUpper->setText(m_strUpper);
    m_editLower->setText(m_strLower);
    m_strWidth = QString::number(c.nLineWidth);
    m_editWidth->setText(m_strWidth);
    // The colour button writes straight to the channel, so this copy is what lets IsChanged notice
    // a new colour.
    m_crColor = c.crColor;
    m_nStyle = c.nLineStyle;
    // A stored style without an entry leaves the box empty (-1), and OK then keeps the stored
    // number.
    m_comboStyle->setCurrentIndex(m_nStyle >= 0 && m_nStyle < m_comboStyle->count() ? m_nStyle : -1);
}

void CSignalProperty::Refuse(const char* key) { KXMessageBox(Text(key), MsgButtons::Ok, MsgIcon::Warning, this); }

// Compares texts, not values, so retyping "10" as "10.0" counts as a change.
int CSignalProperty::IsChanged() const
{
    if (IsOsciRunning() || !m_pChannel)
        return 0;
    const bool changed = m_editUpper->text() != m_strUpper || m_editLower->text() != m_strLower ||
                         m_editWidth->text() != m_strWidth || m_comboStyle->currentIndex() != m_nStyle ||
                         m_pChannel->crColor != m_crColor;
    return changed ? 1 : 0;
}

void CSignalProperty::OnBnClickedColor()
{
    if (!m_pChannel)
        return;
    // Cancelling the colour dialog returns an invalid colour. The lock is taken only after it
    // closes, so the trend is not held up while the user chooses.
    const QColor chosen = QColorDialog::getColor(OsciQColor(m_pChannel->crColor), this);
    if (!chosen.isValid())
        return;
    // Stored at once: Cancel of this dialog does not take it back.
    CFormviewOsciView* view = GetActiveOsciView();
    // Starts without a mutex and locks only when there is a view; once taken, the lock lasts until
    // the function returns.
    std::unique_lock<std::recursive_mutex> guard;
    if (view)
        guard = std::unique_lock<std::recursive_mutex>(view->Trend().GetLock());
    m_pChannel->crColor = OsciColorRef(chosen);
}

bool CSignalProperty::OnBnClickedOk()
{
    if (!m_pChannel) {
        reject();
        return false;
    }
    tagOsciChannel& c = *m_pChannel;
    // Everything is checked before anything is stored, so a refusal leaves the channel as it was.
    const double upper = WToF(m_editUpper->text());
    const double lower = WToF(m_editLower->text());
    // Compares the typed numbers in the channel's unit, before any conversion. Equal limits are
    // refused too, since the range would have no height.
    if (lower >= upper) {
        Refuse("IDS_CSignalProperty_str3");
        return false;
    }
    std::uint16_t p = 0;
    const bool hasTerm = TermValue(&p);
    const bool fileView = IsOsciFileView();
    const std::uint16_t* term = hasTerm ? &p : nullptr;
    // Preset with the present limits, which survive when the conversion below is skipped.
    int rawUpper = m_nZoomMarker ? m_pEntry->nUpper : c.nRangeMax;
    int rawLower = m_nZoomMarker ? m_pEntry->nLower : c.nRangeMin;
    // A limit shown as its raw value (no conversion possible) and left as shown stays as it is.
    const bool convertible = CanConvertSignalRange(c, fileView, term);
    // If the channel cannot be converted, an edited text still reaches SignalRangeRaw, which fails
    // and so refuses the edit; only an untouched text skips the call.
    if ((convertible || m_editUpper->text() != m_strUpper) && !SignalRangeRaw(c, upper, fileView, term, &rawUpper)) {
        Refuse("IDS_CSignalProperty_str4");
        return false;
    }
    if ((convertible || m_editLower->text() != m_strLower) && !SignalRangeRaw(c, lower, fileView, term, &rawLower)) {
        Refuse("IDS_CSignalProperty_str4");
        return false;
    }
    const int width = WToI(m_editWidth->text());
    // A width outside 1 to 4 is replaced by 1 without a message and the dialog stays open, so the
    // user sees the replacement before pressing OK again.
    if (width < 1 || width > 4) {
        m_editWidth->setText(QStringLiteral("1"));
        return false;
    }

    // This is false while an acquisition runs, so the values below are then stored without marking
    // the page as modified.
    const bool changed = IsChanged() != 0;
    CFormviewOsciView* view = GetActiveOsciView();
    {
        // The lock covers just this block. It is released before the drive loop, which writes
        // files and may show a message box.
        std::unique_lock<std::recursive_mutex> guard;
        if (view)
            guard = std::unique_lock<std::recursive_mutex>(view->Trend().GetLock());
        if (m_nZoomMarker) {
            // Under a zoom only the zoom entry changes and the channel's own range stays. The
            // drives' tables further down receive the new limits in either case.
            m_pEntry->nUpper = rawUpper;
            m_pEntry->nLower = rawLower;
        } else {
            c.nRangeMax = rawUpper;
            c.nRangeMin = rawLower;
        }
        c.nLineWidth = width;
        if (m_comboStyle->currentIndex() >= 0)
            c.nLineStyle = m_comboStyle->currentIndex();
    }
    // Only ever raised here: a change made to the page before (an inversion, a move) must still
    // be written back.
    if (changed)
        SetOsciPageModified(true);
    SetOsciAxisRedraw(true);

    CMachineManager* list = GetMachineManager();
    for (int k = 0; k < list->GetMachineCount(); ++k) {
        CMachine* machine = list->GetMachine(k);
        // Several drives may match, and each gets the limits in its own table and its own range
        // file.
        if (!OsciChannelMatchesDrive(c, machine, k, false))
            continue;
        tagSignalTable* table = GetWritableSignalTable(machine);
        if (!table)
            continue;
        {
            std::lock_guard<std::recursive_mutex> guard(machine->Lock());
            // A channel from a file or a fault waveform may name a row the drive's table lacks.
            if (c.nRow < 0 || c.nRow >= std::min(table->count, tagSignalTable::kCapacity))
                continue;
            table->items[c.nRow].maxVal = rawUpper;
            table->items[c.nRow].minVal = rawLower;
        }
        // Runs after the machine lock is released, so the message box never waits while holding
        // it. On failure the channel and this drive's table already have the new limits, and the
        // drives after it are not reached; pressing OK again goes through all of them.
        if (!SaveMaxMinFile(k)) {
            const QString path = OsciDriveFilePath(machine, OSCI_RANGE_FILE);
            KXMessageBox(Text("IDS_CSignalProperty_str5").arg(QDir::toNativeSeparators(path)), MsgButtons::Ok,
                         MsgIcon::Warning, this);
            return false;
        }
        if (view)
            view->SaveChannelSet();
    }
    accept();
    return true;
}

void CSignalProperty::OnBnClickedShiftLeft() { OnShift(1); }
void CSignalProperty::OnBnClickedShiftRight() { OnShift(0); }

// left is 1 for an earlier and 0 for a later shift. The dialog closes as accepted without going
// through OnBnClickedOk, so edits to the range, width or style are not stored.
void CSignalProperty::OnShift(int left)
{
    const double v = WToF(m_editShift->text());
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The upper bound of 2000 lies below MAX_TIME_SHIFT_MS, so ShiftChannel accepts every positive
    // value that passes.
    if (!(v >= 0.0 && v <= 2000.0)) {
        Refuse("IDD406_1170");
        return;
    }
    // Rounds to the nearest whole millisecond: 2.5 becomes 3, while 0.4 becomes 0 and closes the
    // dialog without a shift.
    const int n = static_cast<int>(v + 0.5);
    if (n > 0)
        ShiftChannel(left, n);
    accept();
}

void CSignalProperty::ShiftChannel(int left, int ms)
{
    if (!m_pChannel || ms <= 0 || ms > MAX_TIME_SHIFT_MS)
        return;
    // A shift of 100 ms rotates the ring by 200 samples. Without an active view there is no trend
    // to rotate and nothing happens.
    if (CFormviewOsciView* view = GetActiveOsciView())
        view->Trend().RotateChannel(m_nChannel, left, SAMPLES_PER_MS * ms);
}

int OpenSignalProperty(CFormviewOsciView* view, CFormviewOsciListBar* bar, int channel)
{
    // The casts give both branches one type, since the two classes are unrelated pointers to the
    // conditional operator. Without a bar the view is the parent, and it may be null.
    QWidget* parent = bar ? static_cast<QWidget*>(bar) : static_cast<QWidget*>(view);
    CSignalProperty dlg(channel, parent);
    // The constructor cannot report a bad channel, so it is asked for here, before anything is
    // shown.
    if (!dlg.HasChannel())
        return QDialog::Rejected;
    const int result = dlg.exec();
    if (result == QDialog::Accepted && view)
        view->update();
    return result;
}
