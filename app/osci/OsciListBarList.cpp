// The channel list of the list bar: its columns, the rows made from the channel set and the
// slots, the read-outs, the check boxes, the toggles of the signed and radix columns, and the
// channel commands (add, delete, move, invert).
#include "DlgAddSingal.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "FunCodeData.h"
#include "KXMessageBox.h"
#include "Machine.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "OsciDriveFiles.h"
#include "OsciUiHelpers.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

namespace {

using osciui::Text;

// The list's width never drops below this, whatever the bar's.
constexpr int kMinListWidth = 550;
using osciui::kToolBarHeight;
// Channel maps: words a streamed drive takes, positions a polled drive has.
constexpr int kStreamMapWords = 256;
// Both kinds of map are built in an array of kStreamMapWords words, with this value as the bound
// for polled drives, so it must not exceed 256.
constexpr int kPollMapWords = CFormviewOsciView::kPollPositions;

struct tagColumnDef {
    const char* key; // null: no header text
    int width;
    bool left;
};

// An entry's index is the column number the rest of the code writes to as a plain literal: 1 the
// colour, 2 the name, 5 to 8 the values, 9 the time, 12 the unit, 13 and 14 the signed and radix
// texts. Inserting or moving an entry means changing those literals too.
constexpr tagColumnDef kColumns[] = {
    {nullptr, 25, true},
    {nullptr, 15, true},
    {"IDS_CFormviewOsciListBar_str1", 130, true},
    {"IDS_CFormviewOsciListBar_str2", 65, false},
    {"IDS_CFormviewOsciListBar_str3", 80, false},
    {"IDS_CFormViewMould_str1", 65, false},
    {"IDS_CFormviewOsciListBar_str4", 65, false},
    {"IDS_CFormviewOsciListBar_str5", 65, false},
    {"IDS_CFormviewOsciListBar_str6", 65, false},
    {"IDS_CFormviewOsciListBar_str7", 70, false},
    {"IDS_CFormviewModifyPara_str5", 60, false},
    {"IDS_CFormviewModifyPara_str4", 60, false},
    {"IDS_CFormViewMould_str2", 40, false},
    {"IDS_CFormviewOsciListBar_str10", 65, false},
    {"IDS_CFormviewOsciListBar_str11", 70, false},
};

// One runner for the whole program, created at first use. While it is empty, OnAddChannels runs
// the dialog's own exec().
std::function<int(CDlgAddSingal&)>& DialogRunner()
{
    static std::function<int(CDlgAddSingal&)> runner;
    return runner;
}

// While no hook is set, answering Ok to the save question in OnAddChannels saves nothing and the
// command goes on.
std::function<void()>& SaveAsHook()
{
    static std::function<void()> hook;
    return hook;
}

// A read-out text read as a number the way the drive's tool always did: leading blanks skipped,
// the longest number at the start taken, nothing readable giving 0; truncated to 32 bits.
std::int32_t ReadoutNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over here. It
    // also ignores the locale: the decimal sign is always a point.
    if (p != end && *p == '+')
        ++p;
    double v = 0.0;
    // A number too large for a double is reported as an error as well and so gives 0, not the
    // limit.
    if (std::from_chars(p, end, v).ec != std::errc())
        return 0;
    // std::from_chars also reads "inf" and "nan" as values; neither has an integer to show.
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    // The range is tested before the cast because converting a double outside the integer's range
    // is undefined. The result stops at the limits: 3000000000 gives 2147483647.
    if (v >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v < -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

QString Hex(std::int32_t v, int digits)
{
    // The cast to unsigned shows a negative number in two's complement, so -1 gives 0xFFFFFFFF.
    // The digits are a minimum width, not a limit: 10 with four digits gives 0x000A. toUpper()
    // also raises the x of the prefix, which the last replace puts back.
    return QStringLiteral("0x%1")
        .arg(static_cast<std::uint32_t>(v), digits, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

// The option at position v of the drive's parameter list; a value past the list's end has no
// option and shows the drive's text for an unknown value.
QString OptionAtPosition(const CMachine* machine, int group, int index, int v)
{
    const CFunCodeData* data = machine->GetFunCodeData();
    const CFunCodeGroup* g = data ? std::as_const(*data).GetGroup(group) : nullptr;
    const tagFunCodeOption* o = g ? g->GetOptionList(index) : nullptr;
    // The options form a linked list, so the position is reached by following it v times. Position
    // 0 takes the first option, and so does a negative v, as the loop then does not run.
    for (int k = 0; o && k < v; ++k)
        o = o->next.get();
    return o ? o->text : GetUnknownValueText();
}

// The trend lock while the view exists: the stream thread changes used channels under it.
std::unique_lock<std::recursive_mutex> TrendLock(CFormviewOsciView* view)
{
    // Without a view the result is a lock that holds nothing, so callers need no case of their
    // own. The lock lasts as long as the returned object: it must be kept in a named variable. The
    // mutex is recursive, so a thread that already holds it can come through here again.
    return view ? std::unique_lock<std::recursive_mutex>(view->Trend().GetLock())
                : std::unique_lock<std::recursive_mutex>();
}

// Channel k's place in the drive's map from the first control code c0, or -1 when the channel
// lies outside a map of `words` words (a channel of another table).
int MapPosition(const tagOsciChannel& c, int c0, int words)
{
    // With c0 = 100 and 256 words, control code 103 gives position 3, while 99 and 356 both give
    // -1.
    const int p = c.nControlCode - c0;
    return p >= 0 && p < words ? p : -1;
}

} // namespace

tagOsciDeleteRule OsciDeleteRuleOf(const QString& model, int commType)
{
    tagOsciDeleteRule rule;
    rule.confirm = ModelIsOneOf(model, {"VQ7400", "uMPX"});
    // Model and connection must both match: the same model on another connection type gets no
    // lock.
    rule.lock = model == QLatin1String("VQ19") && commType == COMM_TYPE_SERIAL;
    return rule;
}

// Decimals are dropped before the conversion: "12.7" with four digits gives 0x000C. An empty text
// stays empty only with keepEmpty; without it, it counts as 0 and one digit gives 0x0.
QString OsciHexReadout(const QString& text, int digits, bool keepEmpty)
{
    if (keepEmpty && text.isEmpty())
        return QString();
    return Hex(ReadoutNumber(text), digits);
}

// The runner gets the finished dialog and returns its result code in place of exec(). An empty
// function brings exec() back.
void CFormviewOsciListBar::SetAddChannelsDialogRunner(std::function<int(CDlgAddSingal&)> runner)
{
    DialogRunner() = std::move(runner);
}

void CFormviewOsciListBar::SetSaveAsHook(std::function<void()> hook) { SaveAsHook() = std::move(hook); }

// --- columns and layout ---------------------------------------------------------------------

void CFormviewOsciListBar::InitColumns()
{
    // A column is its own width or, when its heading needs more ("Time B - A"), that.
    const QHeaderView* heading = m_list->horizontalHeader();
    const int margin = 2 * heading->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, heading) + 2;
    int i = 0;
    for (const tagColumnDef& c : kColumns) {
        const QString header = c.key ? Text(c.key).left(199) : QString();
        // For a column of width 65 whose heading takes 70 pixels plus a margin of 10, the column
        // becomes 80 wide. A column without heading text needs nothing and keeps its own width.
        const int need = header.isEmpty() ? 0 : heading->fontMetrics().horizontalAdvance(header) + margin;
        m_list->InsertColumn(i++, header, std::max(c.width, need), c.left ? Qt::AlignLeft : Qt::AlignHCenter);
    }
}

void CFormviewOsciListBar::OnInitialUpdate()
{
    // Every drive's table, Modbus-TCP drives' too: their restored channels, scale and range files
    // need it as much as the others'.
    CMachineManager* list = GetMachineManager();
    for (int d = 0; d < list->GetMachineCount(); ++d)
        SeatSignalTable(list->GetMachine(d));
    // The reset stands before LoadChannelSet; in the other order it would act on the channels just
    // restored.
    if (m_pView)
        m_pView->ResetChannels();
    LoadScaleFile();
    // The channels of the last session, before the drives' ranges are read into the tables.
    if (m_pView)
        m_pView->LoadChannelSet();
    LoadMaxMinFile();
}

void CFormviewOsciListBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A hidden bar is skipped here; showEvent lays it out when it appears.
    if (isVisible())
        LayoutList();
}

void CFormviewOsciListBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A bar sized while hidden (its window behind another tab) gets its layout now.
    LayoutList();
}

QSize CFormviewOsciListBar::minimumSizeHint() const
{
    // The smallest height leaves room for the tool bar, the heading, three rows, the horizontal
    // scroll bar and the frame at top and bottom. The width is given as 0, so the list's minimum
    // width does not hold the window wide.
    constexpr int kRowsShown = 3;
    const int list = m_list->horizontalHeader()->sizeHint().height() +
                     kRowsShown * m_list->verticalHeader()->defaultSectionSize() +
                     m_list->horizontalScrollBar()->sizeHint().height() + 2 * m_list->frameWidth();
    return QSize(0, kToolBarHeight + list);
}

void CFormviewOsciListBar::LayoutList()
{
    // In a bar narrower than the minimum the list runs past the right edge and is cut off there.
    // With a bar 400 wide and a tool bar at x = 30, the list is 520 wide and ends at 550.
    const int width = std::max(this->width(), kMinListWidth);
    int left = 0;
    // The tool bar is found as a direct child, whatever its name. Its x is kept and becomes the
    // list's left edge too; without a tool bar the list starts at 0 but still leaves the tool
    // bar's height free above it.
    if (auto* bar = findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        left = bar->x();
        bar->setGeometry(left, 0, width - left, kToolBarHeight);
    }
    m_list->setGeometry(left, kToolBarHeight, width - left, std::max(0, height() - kToolBarHeight));
}

// --- rows -----------------------------------------------------------------------------------

void CFormviewOsciListBar::ClearRows() { m_list->DeleteAllRows(); }

// Copies the order of the rows into the channels' nOrder. It has to run after every insertion,
// deletion or move of rows, since nothing else here keeps the two in step. A channel without a row
// keeps its old number.
void CFormviewOsciListBar::RenumberChannels()
{
    COsciChannelSet* set = GetOsciChannelSet();
    for (int row = 0; row < m_list->GetRowCount(); ++row) {
        const int c = static_cast<int>(m_list->GetRowData(row) & 0xFF);
        if (c < OSCI_CHANNEL_COUNT)
            set->aChannel[c].nOrder = row;
    }
}

void CFormviewOsciListBar::AppendChannelRow(int j)
{
    const tagOsciChannel& c = GetOsciChannelSet()->aChannel[j];
    const int r = m_list->InsertRow(m_list->GetRowCount(), QString());
    // The row's data ties it to its channel: the channel number in the low half, the signal table
    // row in the high half. Table row 5 and channel 2 give 0x00050002. Readers mask the channel
    // with 0xFF, and DeleteSelectedChannel takes the table row from the top, so c.nRow must be set
    // before this call.
    m_list->SetRowData(r, (static_cast<std::uint32_t>(c.nRow & 0xFFFF) << 16) | static_cast<std::uint32_t>(j));
    m_list->SetCellBackColor(r, 1, c.crColor, true);
    m_list->SetRowCheck(r, true);
}

// Turns a slot into the first free channel and a list row. On success the slot keeps its code,
// which RefreshList counts, and loses only its flag, so that the next refresh does not make the
// channel again. On failure the slot is emptied and false returned.
bool CFormviewOsciListBar::MakeChannelFromSlot(int s)
{
    tagChannelSlot& slot = GetOsciChannelSlots()[s];
    const int row = OsciSlotRow(slot.nCode);
    CMachineManager* list = GetMachineManager();
    // Slot codes count drives from 1, so a drive number of 0 gives -1 here and finds no machine.
    const int d = OsciSlotDrive(slot.nCode) - 1;
    CMachine* machine = d >= 0 && d < list->GetMachineCount() ? list->GetMachine(d) : nullptr;
    const tagSignalTable* table = machine ? GetSeatedSignalTable(machine) : nullptr;
    COsciChannelSet* set = GetOsciChannelSet();
    int j = 0;
    while (j < OSCI_CHANNEL_COUNT && set->aChannel[j].bUsed)
        ++j;
    if (!table || row >= std::clamp(table->count, 0, tagSignalTable::kCapacity) || j == OSCI_CHANNEL_COUNT) {
        // No drive, no such row or no free channel: the slot is given up, and the drive's count
        // with it.
        slot = {};
        if (machine && machine->osciChannelCount > 0)
            --machine->osciChannelCount;
        return false;
    }
    const tagSignalItem& signal = table->items[row];
    QString name = OsciDriveName(machine) + QLatin1Char('\\') + signal.name;
    if (signal.sigType == 1) {
        // The associated parameter packs its group in the high 16 bits and its index in the low
        // 16: 0x00030007 is group 3, index 7. The option named is the one the parameter holds at
        // this moment.
        const int group = (signal.associatedPara >> 16) & 0xFFFF;
        const int index = signal.associatedPara & 0xFFFF;
        name += QLatin1Char('\\') + OptionAtPosition(machine, group, index, machine->GetValue(group, index));
    }
    {
        // The lock is held from the reset to the last derived value, so the stream thread cannot
        // meet a channel that is marked used but only half filled.
        auto guard = TrendLock(m_pView);
        set->ResetChannel(j);
        tagOsciChannel& c = set->aChannel[j];
        c.nRow = row;
        AppendChannelRow(j);
        // bShown is written after the row is made and once more at the end. OnListItemChanged
        // flips the flag instead of setting it, so the value must not depend on what ticking the
        // new row did.
        c.bShown = 1;
        c.bUsed = 1;
        FillChannelFromSignalRow(c, signal, row, machine, d + 1);
        // The channel keeps a name cut to OSCI_NAME_CHARS, while the list cell below is given the
        // full one.
        c.szName = name.left(OSCI_NAME_CHARS);
        c.nBit = signal.bitIndex;
        c.bInvert = 0;
        DeriveConversionData(c, signal, machine);
        c.bShown = 1;
    }
    const int r = m_list->GetRowCount() - 1;
    m_list->SetItemText(r, 2, name);
    m_list->SetItemText(r, 12, set->aChannel[j].szUnit);
    slot.nFlag = 0;
    return true;
}

// Works in two ways. For a file or a fault wave the rows are rebuilt from the first nChannelCount
// channels. Otherwise the slots lead: flagged slots become channels, rows and used channels are
// matched, the count is taken from the slots, and running drives get new maps.
void CFormviewOsciListBar::RefreshList()
{
    if (m_pView)
        m_pView->m_bPageWriteBack = 0;
    COsciChannelSet* set = GetOsciChannelSet();
    if (IsOsciFileView() || IsOsciFaultWaveMode()) {
        m_list->DeleteAllRows();
        auto guard = TrendLock(m_pView);
        // The count is not trusted to fit the channel array: it is limited before it serves as the
        // loop's end.
        const int n = std::clamp(set->nChannelCount, 0, OSCI_CHANNEL_COUNT);
        m_nRowCount = n;
        for (int i = 0; i < n; ++i) {
            const tagOsciChannel& c = set->aChannel[i];
            m_list->InsertRow(i, QString());
            m_list->SetRowData(i, (static_cast<std::uint32_t>(c.nRow & 0xFFFF) << 16) | static_cast<std::uint32_t>(i));
            m_list->SetCellBackColor(i, 1, c.crColor, true);
            m_list->SetRowCheck(i, true);
            m_list->SetItemText(i, 2, c.szName);
            m_list->SetItemText(i, 12, c.szUnit);
        }
        // Done in a loop of its own after all rows are ticked, because a change of a tick flips
        // bShown in OnListItemChanged.
        for (int i = 0; i < n; ++i)
            set->aChannel[i].bShown = 1;
    } else {
        tagChannelSlot* slotTable = GetOsciChannelSlots();
        // The flag marks a slot still waiting for its channel; slots already served are passed
        // over.
        for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
            if (slotTable[s].nCode != 0 && slotTable[s].nFlag)
                MakeChannelFromSlot(s);
        // The rows follow the used channels: a row whose channel has gone goes with it, and a
        // channel made elsewhere (a reset, a file left) gets its row, so none is left unseen.
        for (int r = m_list->GetRowCount() - 1; r >= 0; --r) {
            // The rows are walked from the last to the first, so deleting one does not shift those
            // still to be visited.
            const int c = static_cast<int>(m_list->GetRowData(r) & 0xFF);
            if (c >= OSCI_CHANNEL_COUNT || !set->aChannel[c].bUsed)
                m_list->DeleteRow(r, false);
        }
        for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
            if (!set->aChannel[k].bUsed)
                continue;
            bool listed = false;
            for (int r = 0; r < m_list->GetRowCount() && !listed; ++r)
                listed = static_cast<int>(m_list->GetRowData(r) & 0xFF) == k;
            if (!listed) {
                AppendChannelRow(k);
                set->aChannel[k].bShown = 1;
            }
        }
        // Counted only now, because MakeChannelFromSlot may have emptied slots it could not serve.
        int used = 0;
        for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
            if (slotTable[s].nCode != 0)
                ++used;
        {
            auto guard = TrendLock(m_pView);
            set->nChannelCount = used;
        }
        m_nRowCount = used;
        if (m_pView && m_pView->IsRunning())
            SendChannelMaps();
    }
    if (!IsOsciFaultWaveMode()) {
        UpdateReadouts();
        if (m_pView)
            m_pView->InvalidateAxes();
    }
    RenumberChannels();
}

// Tells each active drive which signals to deliver. Word p of a map stands for control code c0 + p
// and holds the channel number plus 1, with 0 for no channel. Needs m_pView, which the polled
// branch uses untested; RefreshList calls it only with a running view.
void CFormviewOsciListBar::SendChannelMaps()
{
    CMachineManager* list = GetMachineManager();
    const COsciChannelSet* set = GetOsciChannelSet();
    // Counts the channels still to be found, so the walk over the drives ends as soon as all have
    // been met.
    int remaining = set->nChannelCount;
    for (int d = 0; d < list->GetMachineCount() && remaining > 0; ++d) {
        CMachine* m = list->GetMachine(d);
        if (m->osciChannelCount <= 0)
            continue;
        const tagSignalTable* table = GetSeatedSignalTable(m);
        if (!table || table->count <= 0)
            continue;
        const int count = std::clamp(table->count, 0, tagSignalTable::kCapacity);
        const int c0 = table->items[0].sigControlCode;
        // The span from the first row's code to the last row's, both included: codes 256 to 275
        // make 20 words. This relies on the table's first and last rows holding its lowest and
        // highest codes.
        const int n = table->items[count - 1].sigControlCode - c0 + 1;
        const bool udp = m->GetCommType() == COMM_TYPE_ETHERNET_UDP;
        const int words = udp ? kStreamMapWords : kPollMapWords;
        unsigned short map[kStreamMapWords] = {};
        for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
            const tagOsciChannel& c = set->aChannel[k];
            if (!c.bUsed || c.nDrive != d + 1)
                continue;
            // Counted even when the channel falls outside the map, and before the test for an
            // active drive, so the count stays right for the drives that follow.
            --remaining;
            // When two used channels share a control code, the one with the higher number takes
            // the word.
            if (const int p = MapPosition(c, c0, words); p >= 0)
                map[p] = static_cast<unsigned short>(k + 1);
        }
        if (!m->osciActive)
            continue;
        if (udp) {
            // A span that is empty or longer than the map is not sent, as WriteMulti would be told
            // to take more words than the array has.
            if (n > 0 && n <= kStreamMapWords)
                m->WriteMulti(c0, n, 7, map);
        } else {
            m_pView->StartPolledDrive(d, c0, n, map);
        }
    }
}

// Fills the text columns of the rows from the trend. The result is always 0, and the update
// counter also counts calls that return early.
int CFormviewOsciListBar::UpdateReadouts()
{
    ++m_nReadoutUpdates;
    if (IsDeletingDrives() || !m_pView)
        return 0;
    CTrend& trend = m_pView->Trend();
    if (trend.IsLoadingModelData())
        return 0;
    const COsciChannelSet* set = GetOsciChannelSet();
    // Rows beyond the trend's recorded channels are left as they are.
    const int rows = std::min(m_list->GetRowCount(), trend.GetRecordedChannelCount());
    const QString time = trend.FormatCursorTimeDelta();
    for (int r = 0; r < rows; ++r) {
        const int c = static_cast<int>(m_list->GetRowData(r) & 0xFF);
        if (c >= OSCI_CHANNEL_COUNT)
            continue;
        m_list->SetItemText(r, 2, trend.FormatChannelName(c));
        m_list->SetItemText(r, 3, trend.FormatDriveConnState(c));
        m_list->SetItemText(r, 4, trend.FormatDriveRunState(c));
        short scale = 0;
        unsigned short radix = 0;
        {
            // Scale and radix are read together under the lock, then used as copies, so one row is
            // formatted with one radix throughout.
            std::lock_guard<std::recursive_mutex> guard(trend.GetLock());
            scale = set->aChannel[c].sScale;
            radix = set->aChannel[c].sRadix;
        }
        // The sign of the scale carries the signed setting: negative means signed.
        m_list->SetItemText(r, 13, QLatin1String(scale < 0 ? "Y" : "N"));
        m_list->SetItemText(r, 14, QString::number(radix));
        const QString texts[6] = {trend.FormatLastValue(c),   trend.FormatCursorAValue(c), trend.FormatCursorBValue(c),
                                  trend.FormatCursorDelta(c), trend.FormatMaxValue(c),     trend.FormatMinValue(c)};
        // In hexadecimal the last value gets at least four digits and the others at least one: 255
        // shows as 0x00FF in column 5 and 0xFF at the cursors. Empty last and cursor values stay
        // blank, but an empty maximum or minimum shows 0x0.
        if (radix == 16) {
            m_list->SetItemText(r, 5, OsciHexReadout(texts[0], 4, true));
            for (int k = 1; k <= 3; ++k)
                m_list->SetItemText(r, 5 + k, OsciHexReadout(texts[k], 1, true));
            m_list->SetItemText(r, 9, time);
            m_list->SetItemText(r, 10, OsciHexReadout(texts[4], 1, false));
            m_list->SetItemText(r, 11, OsciHexReadout(texts[5], 1, false));
        } else {
            for (int k = 0; k <= 3; ++k)
                m_list->SetItemText(r, 5 + k, texts[k]);
            m_list->SetItemText(r, 9, time);
            m_list->SetItemText(r, 10, texts[4]);
            m_list->SetItemText(r, 11, texts[5]);
        }
    }
    return 0;
}

void CFormviewOsciListBar::RefreshRowColour(int row)
{
    const int c = static_cast<int>(m_list->GetRowData(row) & 0xFF);
    if (c < OSCI_CHANNEL_COUNT)
        m_list->SetCellBackColor(row, 1, GetOsciChannelSet()->aChannel[c].crColor, true);
    UpdateReadouts();
    RedrawPlot();
}

void CFormviewOsciListBar::RedrawPlot()
{
    ++m_nPlotRedraws;
    if (m_pView)
        m_pView->update();
}

void CFormviewOsciListBar::OnListItemChanged(int row, int oldState, int newState)
{
    if (oldState == 0 && newState == 0)
        return;
    // Moving a row can change ticks without the user having touched them; OnMoveUp and OnMoveDown
    // raise m_bMovingRow so that no channel is switched by it.
    if (m_bMovingRow || oldState == newState)
        return;
    const int c = static_cast<int>(m_list->GetRowData(row) & 0xFF);
    if (c >= OSCI_CHANNEL_COUNT)
        return;
    {
        auto guard = TrendLock(m_pView);
        tagOsciChannel& ch = GetOsciChannelSet()->aChannel[c];
        // The flag is flipped, not taken from newState, so each change of a tick must arrive here
        // exactly once.
        ch.bShown = ch.bShown ? 0 : 1;
    }
    if (m_pView)
        m_pView->InvalidateAxes();
}

// --- the signed and radix toggles -------------------------------------------------------------

void CFormviewOsciListBar::ApplyChannelEdit(int column, int c, int choice)
{
    if (c < 0 || c >= OSCI_CHANNEL_COUNT)
        return;
    COsciChannelSet* set = GetOsciChannelSet();
    tagOsciChannel snapshot;
    {
        auto guard = TrendLock(m_pView);
        tagOsciChannel& ch = set->aChannel[c];
        if (column == REPORT_SIGNED_COLUMN) {
            // Only the sign changes, and only when it differs from the choice: 10 with choice 1
            // becomes -10, and a second choice 1 leaves it there. A scale of 0 is left alone.
            if ((choice == 0 && ch.sScale > 0) || (choice == 1 && ch.sScale < 0))
                ch.sScale = static_cast<short>(-ch.sScale);
        } else if (column == REPORT_RADIX_COLUMN) {
            // The radix switches between 10 and 16 only; a channel with another radix keeps it.
            if (choice == 1 && ch.sRadix == 10)
                ch.sRadix = 16;
            else if (choice == 0 && ch.sRadix == 16)
                ch.sRadix = 10;
        }
        // The fields needed below are copied so that the trend lock is released before a drive's
        // lock is taken; the two are not held together here.
        snapshot.szName = ch.szName;
        snapshot.nCommType = ch.nCommType;
        snapshot.szModel = ch.szModel;
        snapshot.szVersion = ch.szVersion;
        snapshot.nRow = ch.nRow;
        snapshot.sScale = ch.sScale;
        snapshot.sRadix = ch.sRadix;
    }
    const QString driveName = OsciChannelDriveName(snapshot.szName);
    CMachineManager* list = GetMachineManager();
    for (int d = 0; d < list->GetMachineCount(); ++d) {
        CMachine* m = list->GetMachine(d);
        // The drive is found by name, connection type, model and version rather than by the
        // channel's drive number. Every drive that matches in all four takes the new value and has
        // its scale file saved.
        if (OsciDriveName(m) != driveName || m->GetCommType() != snapshot.nCommType ||
            m->GetModelName() != snapshot.szModel || m->GetModelVersion() != snapshot.szVersion)
            continue;
        tagSignalTable* table = GetWritableSignalTable(m);
        // File and fault channels may carry any row: only a row of the table takes the value.
        if (!table || snapshot.nRow < 0 || snapshot.nRow >= std::clamp(table->count, 0, tagSignalTable::kCapacity))
            continue;
        {
            std::lock_guard<std::recursive_mutex> guard(m->Lock());
            tagSignalItem& row = table->items[snapshot.nRow];
            if (column == REPORT_SIGNED_COLUMN)
                row.unitScale = snapshot.sScale;
            else
                row.scaleBase = static_cast<std::int16_t>(snapshot.sRadix);
        }
        SaveScaleFile(d);
        if (m_pView)
            m_pView->SaveChannelSet();
    }
    UpdateReadouts();
    RedrawPlot();
}

// --- commands ---------------------------------------------------------------------------------

void CFormviewOsciListBar::OnAddChannels()
{
    if (!m_pView)
        return;
    // A fault wave must be left before live channels can be added. Declining ends the command with
    // nothing changed.
    if (IsOsciFaultWaveMode() || GetOsciChannelSet()->nChannelCount > OSCI_CHANNEL_COUNT) {
        if (KXMessageBox(Text("IDS_CFormviewOsciView_str16"), MsgButtons::YesNo, MsgIcon::Default, this) !=
            MsgAnswer::Yes)
            return;
        // Saving is offered only when the trend holds data. Cancel here skips the saving alone;
        // the mode is still left and the channels are reset.
        if (m_pView->Trend().GetFillCount() > 0 &&
            KXMessageBox(Text("IDS_CFormviewOsciListBar_str8"), MsgButtons::OkCancel, MsgIcon::Default, this) ==
                MsgAnswer::Ok &&
            SaveAsHook())
            SaveAsHook()();
        SetOsciFaultWaveMode(false);
        m_pView->ResetChannels();
    }
    int result = QDialog::Rejected;
    {
        CDlgAddSingal dlg(this);
        result = DialogRunner() ? DialogRunner()(dlg) : dlg.exec();
    }
    // The dialog runs an event loop of its own, so the view is tested again after it.
    if (result == QDialog::Accepted && m_pView) {
        SetOsciFaultWaveMode(false);
        // A file's channels are tied to the present drives before the file view ends. The file
        // view must be off before RefreshList, which would otherwise list the file's channels and
        // leave the new slots unserved.
        if (IsOsciFileView()) {
            m_pView->Trend().UndoZoom();
            m_pView->update();
            RebindChannels();
            DropOrphanChannels();
            RefreshConversionTerms();
            SetOsciFileView(false);
        }
        RefreshList();
        m_pView->SaveChannelSet();
    }
    update();
    RedrawPlot();
}

void CFormviewOsciListBar::OnDeleteChannel()
{
    CMachineManager* list = GetMachineManager();
    bool confirm = false;
    // Every drive with channels is asked for its rule, not only the drive of the selected channel,
    // so one such drive is enough to bring up the question.
    for (int d = 0; d < list->GetMachineCount(); ++d) {
        const CMachine* m = list->GetMachine(d);
        if (m->osciChannelCount <= 0)
            continue;
        const tagOsciDeleteRule rule = OsciDeleteRuleOf(m->GetModelName(), m->GetCommType());
        confirm = confirm || rule.confirm;
        if (rule.lock) {
            m_bDeleteLocked = 1;
            m_nDeleteLockTicks = 0;
        }
    }
    if (confirm &&
        KXMessageBox(Text("IDS_CFormviewOsciView_str24"), MsgButtons::YesNo, MsgIcon::Default, this) != MsgAnswer::Yes)
        return;
    DeleteSelectedChannel();
    // The view saves the snapshot of the smaller set.
    if (m_pView)
        m_pView->OnChannelsChanged();
}

void CFormviewOsciListBar::OnDeleteLockTick()
{
    // The first two ticks keep the lock and the third releases it. Each deletion that asks for the
    // lock starts the count at 0 again.
    if (m_bDeleteLocked && ++m_nDeleteLockTicks >= 3) {
        m_bDeleteLocked = 0;
        m_nDeleteLockTicks = 0;
    }
}

// Removes the selected channel everywhere it is held: slot, drive count, saved range, row and
// channel set. Only then is a running drive given its new map, which must be built from the set
// without the channel.
void CFormviewOsciListBar::DeleteSelectedChannel()
{
    const int r = m_list->GetFirstSelectedRow();
    if (r < 0)
        return;
    const std::uint32_t data = m_list->GetRowData(r);
    const int c = static_cast<int>(data & 0xFF);
    const int s = static_cast<int>(data >> 16);
    if (c >= OSCI_CHANNEL_COUNT)
        return;
    COsciChannelSet* set = GetOsciChannelSet();
    CMachineManager* list = GetMachineManager();
    const int d = set->aChannel[c].nDrive - 1;
    CMachine* machine = d >= 0 && d < list->GetMachineCount() ? list->GetMachine(d) : nullptr;
    if (machine) {
        const tagSignalTable* table = GetSeatedSignalTable(machine);
        // The signal's bit is part of the slot code, so it is looked up first; a row outside the
        // table is searched for with bit 0.
        const int bit =
            table && s < std::clamp(table->count, 0, tagSignalTable::kCapacity) ? table->items[s].bitIndex : 0;
        // Emptying the slot keeps the next RefreshList from counting it.
        if (const int slot = FindOsciSlot(MakeOsciSlotCode(d + 1, bit, s)); slot >= 0)
            GetOsciChannelSlots()[slot] = {};
        if (machine->osciChannelCount > 0)
            --machine->osciChannelCount;
    }
    if (m_pView)
        m_pView->Trend().ClearSavedRange(c);
    m_list->DeleteRow(r, true);
    {
        auto guard = m_pView ? m_pView->Trend().LockForRewrite() : std::unique_lock<std::recursive_mutex>();
        set->ResetChannel(c);
        if (set->nChannelCount > 0)
            --set->nChannelCount;
    }
    if (m_nRowCount > 0)
        --m_nRowCount;
    if (m_pView)
        m_pView->InvalidateAxes();

    if (m_pView && m_pView->IsRunning() && machine) {
        // With its last channel gone the drive is stopped; a drive with channels left gets a map
        // of those alone.
        if (machine->osciChannelCount == 0) {
            m_pView->StopDrive(d);
        } else if (const tagSignalTable* table = GetSeatedSignalTable(machine); table && table->count > 0) {
            const int count = std::clamp(table->count, 0, tagSignalTable::kCapacity);
            const int c0 = table->items[0].sigControlCode;
            const int n = table->items[count - 1].sigControlCode - c0 + 1;
            const bool udp = machine->GetCommType() == COMM_TYPE_ETHERNET_UDP;
            const int words = udp ? kStreamMapWords : kPollMapWords;
            unsigned short map[kStreamMapWords] = {};
            for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
                const tagOsciChannel& ch = set->aChannel[k];
                if (!ch.bUsed || ch.nDrive != d + 1)
                    continue;
                if (const int p = MapPosition(ch, c0, words); p >= 0)
                    map[p] = static_cast<unsigned short>(k + 1);
            }
            if (udp) {
                if (n > 0 && n <= kStreamMapWords)
                    machine->WriteMulti(c0, n, 7, map);
            } else {
                // Polling item p + 1 reads map position p, as the polling was started.
                const auto& polled = m_pView->PollDrive(d).anChannel;
                // Polling items whose map entry has changed are removed before polling is started
                // again with the new map. If position 4 goes from channel number 3 to 0, item 5 is
                // removed. The old map must be compared before StartPolledDrive is called.
                for (int p = 0; p < kPollMapWords; ++p)
                    if (polled[static_cast<size_t>(p)] != map[p])
                        machine->RemoveOsciStatusItem(p + 1, true);
                m_pView->StartPolledDrive(d, c0, n, map);
            }
        }
    }
    if (m_pView && !m_pView->IsRunning())
        m_pView->m_bPageWriteBack = 0;
    // With no channel left there is nothing to show, so the trend is emptied and the fault wave
    // mode ends too.
    if (set->nChannelCount == 0) {
        if (m_pView)
            m_pView->Trend().ClearAll();
        SetOsciFaultWaveMode(false);
    }
    RenumberChannels();
}

void CFormviewOsciListBar::OnMoveUp()
{
    // Raised around the move so that OnListItemChanged ignores tick changes it causes; it must be
    // lowered again on every path, or later ticks would have no effect.
    m_bMovingRow = 1;
    const int r = m_list->GetFirstSelectedRow();
    if (r > 0) {
        m_list->MoveRowUp(r);
        SetOsciPageModified(true);
        RenumberChannels();
        if (m_pView)
            m_pView->InvalidateAxes();
    }
    m_bMovingRow = 0;
}

void CFormviewOsciListBar::OnMoveDown()
{
    m_bMovingRow = 1;
    const int r = m_list->GetFirstSelectedRow();
    // The last row has nowhere to go; with nothing selected r is negative and the move is skipped
    // as well.
    if (r >= 0 && r < m_list->GetRowCount() - 1) {
        m_list->MoveRowDown(r);
        SetOsciPageModified(true);
        RenumberChannels();
        if (m_pView)
            m_pView->InvalidateAxes();
    }
    m_bMovingRow = 0;
}

void CFormviewOsciListBar::OnInvert()
{
    const int r = m_list->GetFirstSelectedRow();
    if (r < 0)
        return;
    const int c = static_cast<int>(m_list->GetRowData(r) & 0xFF);
    if (c >= OSCI_CHANNEL_COUNT)
        return;
    {
        auto guard = TrendLock(m_pView);
        tagOsciChannel& ch = GetOsciChannelSet()->aChannel[c];
        // Only the flag changes, not the recorded data, so a second call restores the channel. The
        // plot is redrawn, while read-outs and axes are not refreshed here.
        ch.bInvert = ch.bInvert ? 0 : 1;
    }
    RedrawPlot();
    SetOsciPageModified(true);
}
