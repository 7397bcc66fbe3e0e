/*
 * Runs the acquisition behind the oscilloscope plot and feeds its trend buffer. UDP drives are
 * started by a chain of register writes, each sent when OnCommTaskDone gets the answer to the one
 * before; polled drives start at once, and their values are spread over packets. Streamed packets
 * come in through OsciStreamCallback on another thread, so the fault upload's state is guarded by
 * the trend's lock and messages, redraws and list changes are posted as events. The first sampling
 * drive starts the sequence; EndAcquisition closes it once, orders the buffer and writes the
 * replay page in the background.
 */
#include "FormviewOsciView.h"

#include "CrossThreadPost.h"
#include "FormviewOsciListBar.h"
#include "KXMessageBox.h"
#include "Machine.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "OsciChannelRules.h"
#include "OsciColorFile.h"
#include "SoftSettings.h"
#include "OsciUiHelpers.h"

#include <CommuManage.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint16_t kZero = 0;
// The milliseconds of one day, 24 * 3600 * 1000, added when the millisecond clock has passed
// midnight between two polls.
constexpr int kDayMs = 86400000;
// The link time-out and retry count in force while drives stream; DropEthOverrideWhenIdle and
// EndAcquisition take them back.
constexpr int kRaisedTimeOut = 1000;
constexpr int kRaisedRetry = 9;

// Events the view posts to itself from the stream thread.
QEvent::Type MessageEventType()
{
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
}

QEvent::Type AxesEventType()
{
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
}

QEvent::Type PageWrittenEventType()
{
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
}

// A replay page is in its file (or could not be written), from the trend's page writer.
class CPageWrittenEvent : public QEvent {
public:
    // Carries its own copies of path, record and page number, because the view may have moved on
    // to another file or page by the time the event is handled.
    CPageWrittenEvent(QString path, int record, std::uint64_t page, int result)
        : QEvent(PageWrittenEventType()), m_path(std::move(path)), m_record(record), m_page(page), m_result(result)
    {
    }
    QString m_path;
    int m_record;
    std::uint64_t m_page;
    int m_result;
};

class CMessageEvent : public QEvent {
public:
    explicit CMessageEvent(QString text) : QEvent(MessageEventType()), m_text(std::move(text)) {}
    QString m_text;
};

using osciui::Text;

// These links bring values one poll at a time, so their drives are started by StartPolledDrive and
// need no chain of register writes.
bool IsPolledLink(int link) { return link == COMM_TYPE_SERIAL || link == COMM_TYPE_MODBUS_TCP; }

using osciui::ProjectFolder;

std::atomic<int>& DumpCounter()
{
    // Atomic because wrong packets are dumped from the stream callback, outside the user interface
    // thread.
    static std::atomic<int> counter{0};
    return counter;
}

} // namespace

// The same number can mean different steps: 0x3200 stands second in the first set and first in the
// other. An answer must therefore be compared with the set of its own drive's model.
tagOsciRegisters OsciRegistersOf(const QString& model)
{
    if (ModelIsOneOf(model, {"VQ7400", "uMPX"}))
        return {0x3202, 0x3200, 0x3201, 0x2004, 0x4100};
    return {0x3200, 0x3212, 0x3213, 0x3214, 0x3220};
}

// Fills packet l of the n packets that start at a, on the way from the previous polled value l0 to
// the new value v. The last sample of packet a + n - 1 reaches v exactly, so the next poll
// continues without a jump.
void InterpolatePolledPacket(std::uint16_t l0, std::uint16_t v, int l, int a, int n, bool isSigned, bool isBit,
                             std::uint16_t* out)
{
    if (n < 1)
        n = 1;
    // A bit has no values in between, so the whole packet takes the new state.
    if (isBit) {
        std::fill_n(out, OSCI_PACKET_SAMPLES, v);
        return;
    }
    if (isSigned) {
        // Read as signed first, so that 0xFFFF to 1 runs from -1 through 0 and not down from
        // 65535. The 64-bit product keeps long gaps between polls from overflowing.
        const std::int64_t from = static_cast<std::int16_t>(l0);
        const std::int64_t to = static_cast<std::int16_t>(v);
        const std::int64_t span = static_cast<std::int64_t>(n) * OSCI_PACKET_SAMPLES;
        for (int j = 0; j < OSCI_PACKET_SAMPLES; ++j) {
            const std::int64_t k = static_cast<std::int64_t>(l - a) * OSCI_PACKET_SAMPLES + j + 1;
            out[j] = static_cast<std::uint16_t>(static_cast<std::int16_t>(from + (to - from) * k / span));
        }
        return;
    }
    // Unsigned values step once per packet, from L0 towards V.
    const std::int64_t from = l0;
    const std::int64_t to = v;
    // From 100 to 200 over 4 packets beginning at 10, packet 10 holds 125, packet 11 holds 150 and
    // packet 13 holds 200.
    const std::int64_t value = from + (static_cast<std::int64_t>(l - a) + 1) * (to - from) / n;
    std::fill_n(out, OSCI_PACKET_SAMPLES, static_cast<std::uint16_t>(value));
}

// ---------------------------------------------------------------------------------------------

CFormviewOsciView::CFormviewOsciView(QWidget* parent, ITrendClock* clock) : QWidget(parent), m_trend(clock)
{
    setObjectName(QStringLiteral("OsciView"));
    if (GetOsciPacketPeriod() <= 0)
        SetOsciPacketPeriod(OSCI_PACKET_PERIOD);
    m_nSavedEthTimeOut = GetEthTimeOut();
    m_nSavedEthRetry = GetEthRetry();
    m_trend.SetObserver(this);
    m_trend.SetSamplePeriod(m_nPacketPeriod);
    m_trend.SetTimePerScreen(m_fTimeAxis);
    // A time axis of 2 s with a packet period of 32 gives 128000 / 32 = 4000 samples.
    // StartSequence uses the same formula, so a change here belongs there too.
    m_trend.SetSamplesPerScreen(static_cast<int>(1000.0 * m_fTimeAxis * 64.0) / m_nPacketPeriod);
    // The project's colours, recording switch and record folder, before anything is drawn.
    ReadOsciColorFile(ProjectFolder());
    ApplyColours();
    SetActiveOsciView(this);
    shellviews::SetOsciView(this);
    RegisterStreamCallback();
}

CFormviewOsciView::~CFormviewOsciView()
{
    // The last pages of the replay file are written before the view goes (their writer posts to
    // it).
    m_trend.WaitForPageWrites();
    // Another view may have become the active one by now; it keeps its registration.
    if (GetActiveOsciView() == this)
        SetActiveOsciView(nullptr);
    shellviews::Forget(static_cast<IOsciView*>(this));
    // Once every manager has dropped the callback, none runs any more with this view. A view whose
    // frame already took it back (while its project's drives still existed) leaves the managers
    // alone: they may serve the next project's view by now.
    if (!m_bCallbackDropped)
        UnregisterStreamCallback();
    if (m_bEthRaised)
        ClearEthLinkOverride();
    // The trend must not call back into a view that is being destroyed, so the observer goes
    // before the shutdown.
    m_trend.SetObserver(nullptr);
    m_trend.Shutdown();
}

// Grows the table on demand, so any position from 0 up is valid and a negative one lands on 0. A
// later call with a higher position can move the table, which makes references returned earlier
// invalid.
CFormviewOsciView::tagPollDrive& CFormviewOsciView::PollDrive(int i)
{
    if (i < 0)
        i = 0;
    if (static_cast<int>(m_poll.size()) <= i)
        m_poll.resize(static_cast<size_t>(i) + 1);
    return m_poll[static_cast<size_t>(i)];
}

int CFormviewOsciView::PositionOf(const CMachine* machine) const
{
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i)
        if (list->GetMachine(i) == machine)
            return i;
    return -1;
}

// Decides when a run is over: osciActive is set when a drive has taken its channel map or starts
// being polled, and is cleared when it stops, goes offline or is left out.
bool CFormviewOsciView::AnySampling() const
{
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i)
        if (list->GetMachine(i)->osciActive)
            return true;
    return false;
}

void CFormviewOsciView::RegisterStreamCallback()
{
    // Every drive with a channel manager: a drive still without one is registered at the next run.
    m_bCallbackDropped = false;
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i)
        if (CCommuManage* manager = list->GetMachine(i)->GetCommuManage())
            manager->UserSetOscilloCallBack(&CFormviewOsciView::OsciStreamCallback, this);
}

// --- starting -------------------------------------------------------------------------------

void CFormviewOsciView::StartAcquisition()
{
    if (m_pListBar)
        m_pListBar->RenumberChannels();
    SetOsciPageModified(false);
    SetOsciFaultWaveMode(false);
    BeginFaultUpload(nullptr, 0);
    // After a pause, run only resumes: the drives were never stopped, so nothing is written to
    // them and the recorded samples stay.
    if (m_bPaused) {
        m_bPaused = 0;
        m_trend.SetRunState(m_bRunning.load(), 0);
        return;
    }
    RefreshConversionTerms();
    // Each run starts with fresh failure counts, and drives left out of the last run get another
    // chance.
    m_acq.clear();

    CMachineManager* list = GetMachineManager();
    const COsciChannelSet* set = GetOsciChannelSet();
    int remaining = set->nChannelCount;
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        CMachine* m = list->GetMachine(i);
        // Ends the walk as soon as the drives seen hold all channels. With 5 channels, 2 on the
        // first drive and 3 on the second, it goes 5, 3, 0 and stops after the second drive, which
        // is still started because the test stands at the loop's end.
        remaining -= m->osciChannelCount;
        m_trend.SetDriveConnState(i + 1, m->GetConnState());
        if (m->osciChannelCount > 0 && m->GetConnState() == MACHINE_STATE_CONNECTED) {
            const int link = m->GetCommType();
            if (link == COMM_TYPE_ETHERNET_UDP) {
                m->StartOsciStream();
                // Only the first write of the chain; the configuration and the channel map follow
                // from OnCommTaskDone as the answers arrive.
                WriteRegister(m, OsciRegistersOf(m->GetModelName()).nStart);
            } else if (IsPolledLink(link)) {
                const tagSignalTable* table = GetSeatedSignalTable(m);
                if (table && table->count > 0) {
                    const int c0 = table->items[0].sigControlCode;
                    const int c1 = table->items[table->count - 1].sigControlCode;
                    unsigned short map[kPollPositions] = {};
                    int placed = 0;
                    for (int k = 0; k < OSCI_CHANNEL_COUNT && placed < m->osciChannelCount; ++k) {
                        const tagOsciChannel& c = set->aChannel[k];
                        if (!c.bUsed || c.nDrive != i + 1)
                            continue;
                        ++placed;
                        // The index is the channel's control code relative to the table's first
                        // one, and the entry is the channel number counted from 1, 0 meaning
                        // unused. With c0 = 100, channel index 2 with code 103 gives map[3] = 3.
                        const int p = c.nControlCode - c0;
                        if (p >= 0 && p < kPollPositions)
                            map[p] = static_cast<unsigned short>(k + 1);
                    }
                    m->StartOsciPolling();
                    // Packet 0 tells the first AddPolledSamples of the run to take the start time
                    // and starting values only.
                    PollDrive(i).nPacket = 0;
                    StartPolledDrive(i, c0, c1 - c0 + 1, map);
                }
            }
        }
        if (remaining <= 0)
            break;
    }
}

void CFormviewOsciView::StartPolledDrive(int i, int c0, int n, const unsigned short* map)
{
    (void)c0;
    (void)n;
    CMachine* m = i >= 0 && i < GetMachineManager()->GetMachineCount() ? GetMachineManager()->GetMachine(i) : nullptr;
    if (!m)
        return;
    // While this is set AddPolledSamples adds no samples, so a poll cannot use a map that is only
    // half replaced.
    m_bPollBusy = 1;
    tagPollDrive& d = PollDrive(i);
    std::copy_n(map, kPollPositions, d.anChannel.begin());
    // The last used position is found first, because the final AddOsciStatusItem call has to be
    // marked as the last one. An empty map leaves -1 and adds nothing.
    int last = -1;
    for (int p = 0; p < kPollPositions; ++p)
        if (map[p] != 0)
            last = p;
    for (int p = 0; p <= last; ++p)
        if (map[p] != 0)
            m->AddOsciStatusItem(p + 1, p == last);
    m_bPollBusy = 0;
    m->osciActive = true;
    // Only the first drive of a run starts the sequence; for a later one it would clear the
    // samples already recorded.
    if (!m_bRunning.load()) {
        m_bPageWriteBack = 1;
        StartSequence();
    }
}

void CFormviewOsciView::StartSequence()
{
    const int period = GetOsciPacketPeriod() > 0 ? GetOsciPacketPeriod() : OSCI_PACKET_PERIOD;
    // A shown SD-card file left its own sample period in the view; live packets come at the
    // drives' period, which the time axis and the trend follow again from here on.
    m_nPacketPeriod = period;
    m_trend.ClearAll();
    m_trend.SetSamplePeriod(period);
    m_trend.SetSamplesPerScreen(static_cast<int>(1000.0 * m_fTimeAxis * 64.0) / period);
    m_trend.SetChannelCount(GetOsciChannelSet()->nChannelCount);
    m_bUnsaved = 1;
    SetOsciFaultWaveMode(false);
    // The stream callback drops live packets while this is 0, so the trend is cleared and given
    // its period and channel count before it is set.
    m_bRunning = 1;
    SetOsciRunning(true);
    // A file's records are not continued: with the count back at 0, the next replay page starts
    // its own file.
    if (m_bFileShown.load()) {
        m_bFileShown = 0;
        m_nRecordCount = 0;
        m_nRecord = 1;
    }
    m_bPaused = 0;
    m_trend.SetRunState(1, 0);
    m_trend.SetSamplePeriod(m_nPacketPeriod);
    m_trend.SetStartTime(m_trend.GetClock() ? m_trend.GetClock()->Now() : QDateTime::currentDateTime());
    SetOsciFileView(false);
}

// --- register writes and their answers ------------------------------------------------------

bool CFormviewOsciView::WriteRegister(CMachine* machine, int reg)
{
    if (machine->WriteMulti(reg, 1, 6, &kZero))
        return true;
    LeaveOut(machine, reg);
    return false;
}

void CFormviewOsciView::WriteChannelMap(CMachine* machine)
{
    const tagSignalTable* table = GetSeatedSignalTable(machine);
    if (!table || table->count <= 0)
        return;
    const int c0 = table->items[0].sigControlCode;
    const int c1 = table->items[table->count - 1].sigControlCode;
    const int n = c1 - c0 + 1;
    // The map must fit into one write, as it is not split. An inverted or too wide range of
    // control codes leaves the drive out.
    if (n <= 0 || n > TASK_DATA_WORDS) {
        LeaveOut(machine, c0);
        return;
    }
    const int position = PositionOf(machine);
    std::vector<std::uint16_t> words(static_cast<size_t>(n), 0);
    const COsciChannelSet* set = GetOsciChannelSet();
    for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
        const tagOsciChannel& c = set->aChannel[k];
        if (!c.bUsed || c.nDrive != position + 1)
            continue;
        const int p = c.nControlCode - c0;
        // The drive gets channel numbers counted from 1, and 0 for a position not recorded;
        // OsciStreamCallback takes the 1 off again when the packets come back.
        if (p >= 0 && p < kPollPositions && p < n)
            words[static_cast<size_t>(p)] = static_cast<std::uint16_t>(k + 1);
    }
    // Repeats the first kPollPositions words up to the end of the range. Running upwards, each
    // block copies the one before it, which is already filled.
    for (int j = kPollPositions; j < n; ++j)
        words[static_cast<size_t>(j)] = words[static_cast<size_t>(j - kPollPositions)];
    if (!machine->WriteMulti(c0, n, 7, words.data()))
        LeaveOut(machine, c0);
}

void CFormviewOsciView::QueueAnswerReads(CMachine* machine)
{
    const QString model = machine->GetModelName();
    // Which blocks are read after an answer depends on the model; uMPX and VQ610DCDC match neither
    // branch and get no reads.
    if (ModelIsOneOf(model, {"VQ7400", "VQ610RECTIFIER", "VQ2300RECTIFIER"})) {
        machine->ReadBlock(2900, 1000, 10);
    } else if (!ModelIsOneOf(model, {"uMPX", "VQ610DCDC"})) {
        machine->ReadBlock(0, 1000, 10);
        machine->ReadBlock(200, 1000, 10);
    }
}

void CFormviewOsciView::RepeatOrLeaveOut(CMachine* machine, int reg, bool isMap)
{
    tagDriveAcq& acq = m_acq[machine->GetSerial()];
    // Counts failures in a row per register, as a success erases the entry. If OSCI_WRITE_REPEATS
    // were 3, the first three failures would each repeat the write and the fourth would leave the
    // drive out.
    if (++acq.failures[reg] > OSCI_WRITE_REPEATS) {
        LeaveOut(machine, reg);
        return;
    }
    // The map is built anew instead of being sent again, so channels changed since the first try
    // are taken along.
    if (isMap)
        WriteChannelMap(machine);
    else
        WriteRegister(machine, reg);
}

// Takes a drive out of the current run: one message per run, no further repeats, and the other
// drives go on. The run itself ends here when this was the last drive sampling.
void CFormviewOsciView::LeaveOut(CMachine* machine, int reg)
{
    tagDriveAcq& acq = m_acq[machine->GetSerial()];
    if (acq.left)
        return;
    acq.left = true;
    machine->osciActive = false;
    // Posted rather than shown, so that a message box does not hold up the handling of the answer.
    // The register appears as at least four hexadecimal digits, 0x4100 as 4100.
    PostMessageText(Text("IDS_CFormviewOsciView_str30").arg(OsciDriveName(machine)).arg(reg, 4, 16, QLatin1Char('0')));
    if (!AnySampling()) {
        if (m_bRunning.load())
            EndAcquisition(false);
        else
            DropEthOverrideWhenIdle();
    }
}

// Moves a streaming drive one step on: start, configuration, raised link settings, channel map,
// then sampling. A refused step is repeated for a connected drive until its repeats are used up.
// Answers from a drive no longer in the list are dropped.
void CFormviewOsciView::OnCommTaskDone(CMachine* machine, int answer)
{
    if (!machine || PositionOf(machine) < 0)
        return;
    // The upper 16 bits carry the register and the lowest 8 the result: 0x32000001 is register
    // 0x3200 with result 1.
    const int reg = (answer >> 16) & 0xFFFF;
    const int result = answer & 0xFF;
    QueueAnswerReads(machine);
    tagDriveAcq& acq = m_acq[machine->GetSerial()];
    const tagOsciRegisters regs = OsciRegistersOf(machine->GetModelName());
    if (acq.left) {
        // A drive left out is written no more, but a stop still waits for its STOP answer, done
        // or refused alike: the run ends with it when no drive samples any more.
        if (reg == regs.nStop) {
            machine->osciActive = false;
            if (!AnySampling())
                EndAcquisition(true);
        }
        return;
    }
    const bool connected = machine->GetConnState() == MACHINE_STATE_CONNECTED;
    const bool ok = result == TASK_RESULT_OK;
    if (ok)
        acq.failures.erase(reg);

    if (reg == regs.nStart) {
        if (connected && ok)
            WriteRegister(machine, regs.nConfig);
        else if (connected)
            RepeatOrLeaveOut(machine, reg, false);
    } else if (reg == regs.nConfig) {
        if (!connected)
            return;
        if (!ok) {
            RepeatOrLeaveOut(machine, reg, false);
            return;
        }
        // Taken only before the first raise; when a second drive reaches this step the values in
        // force may already be the raised ones.
        if (!m_bEthRaised) {
            m_nSavedEthTimeOut = GetEthTimeOut();
            m_nSavedEthRetry = GetEthRetry();
        }
        // A raise the tasks see while drives stream; setting.ini keeps the user's values.
        SetEthLinkOverride(kRaisedTimeOut, kRaisedRetry);
        m_bEthRaised = true;
        if (machine->osciChannelCount > 0)
            WriteChannelMap(machine);
    } else if (reg == regs.nStop) {
        machine->osciActive = false;
        if (!ok && connected) {
            RepeatOrLeaveOut(machine, reg, false);
            // If the repeats ran out, LeaveOut has already done what is needed to end the run.
            // While a repeat is still under way, the check below may end the run without waiting
            // for its answer.
            if (m_acq[machine->GetSerial()].left)
                return;
        }
        if (!AnySampling())
            EndAcquisition(true);
    } else if (reg == regs.nFault) {
        if (ok)
            SetOsciFaultWaveMode(true);
        else if (connected)
            RepeatOrLeaveOut(machine, reg, false);
    } else if (reg == regs.nChannelMap) {
        if (!ok) {
            // With no channel left on the drive there is no map worth repeating.
            if (machine->osciChannelCount > 0)
                RepeatOrLeaveOut(machine, reg, true);
            return;
        }
        // From here on the drive counts as sampling. The first one of the run starts the sequence,
        // later ones join it.
        machine->osciActive = true;
        m_bPageWriteBack = 1;
        if (!m_bRunning.load())
            StartSequence();
    }
}

// --- ending ---------------------------------------------------------------------------------

void CFormviewOsciView::DropEthOverrideWhenIdle()
{
    // Another drive may still be streaming with the raised settings, so they stay until the last
    // one has stopped.
    if (m_bEthRaised && !AnySampling()) {
        ClearEthLinkOverride();
        m_bEthRaised = false;
    }
}

// Ends the run for all drives: packets are refused first, then the ring is put in order and saved.
// With restoreEth the raised link settings go at once; without it they go only when no drive is
// sampling.
void CFormviewOsciView::EndAcquisition(bool restoreEth)
{
    if (restoreEth && m_bEthRaised) {
        ClearEthLinkOverride();
        m_bEthRaised = false;
    } else {
        DropEthOverrideWhenIdle();
    }
    // Once per run: a later end of the same run finds it ended.
    if (!m_bRunning.load())
        return;
    // A paused view stopped following the packets: the record ends at the newest one, and a full
    // ring is put in order around it.
    if (m_bPaused || m_trend.IsPaused()) {
        std::uint32_t head = 0;
        // The position of the newest packet's last sample: the index of its first one plus
        // OSCI_PACKET_SAMPLES - 1.
        if (m_trend.GetHeadPacket(&head))
            m_trend.SetViewPos(m_trend.PacketIndex(head) + OSCI_PACKET_SAMPLES - 1);
    }
    m_bPaused = 0;
    // Cleared before the ring is put in order and written, because the stream callback tests it
    // before it adds live packets.
    m_bRunning = 0;
    SetOsciRunning(false);
    m_trend.SetRunState(0, 0);
    COsciChannelSet* set = GetOsciChannelSet();
    if (set->nChannelCount > 0) {
        m_trend.Linearize();
        // Always: with auto-save on, the running record goes to its file; either way the records
        // handed over during the run wait for no drive any more and take their drive parameters
        // now, while the drives exist.
        m_trend.FlushRecordFile();
        SaveReplayPage();
    } else {
        // With no channels left the samples belong to nothing, so they are dropped and no replay
        // page is written.
        m_trend.ClearAll();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(m_trend.GetLock());
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
            set->aChannel[i].bMinMaxSet = 0;
    }
    // The redraw timer no longer repaints: the page, put in order, now shows the record's own time
    // below the plot instead of the clock's.
    RedrawPlot();
}

void CFormviewOsciView::SaveReplayPage()
{
    if (m_trend.GetRecordedChannelCount() == 0)
        return;
    if (m_pListBar)
        m_pListBar->RenumberChannels();
    // The first record of a series names the file; later runs add their pages to it under the next
    // record number.
    if (m_nRecordCount == 0)
        m_strTrendFile = ProjectFolder() + QStringLiteral("/ReplayOsc.osc");
    ++m_nRecordCount;
    m_nRecord = m_nRecordCount;
    // The page of a run may be a hundred megabytes: it is written while the window goes on. The
    // commands that read or rewrite its record wait for it (PutOffWhilePagesAreWritten).
    m_bPageWriteBack = 1;
    // Names this page, so that a failure reported later clears the write-back flag only if the
    // same page is still shown.
    const std::uint64_t page = ++m_nShownPage;
    const QString path = m_strTrendFile;
    const int record = m_nRecordCount;
    // Counted before the page is handed over, so commands that need the file are put off from this
    // moment. The record number has been raised as well; OnReplayPageWritten lowers it again on a
    // failure.
    ++m_nPageWritesPending;
    // The view waits for the page writer before it goes: it is there to post to.
    m_trend.WriteTrendFileLater(path, record, 0, m_trend.GetViewPos(), [this, path, record, page](int result) {
        KxPostEvent(this, new CPageWrittenEvent(path, record, page, result));
    });
}

void CFormviewOsciView::OnReplayPageWritten(const QString& path, int record, std::uint64_t page, int result)
{
    --m_nPageWritesPending;
    if (result == 0) {
        ++m_nReplayWrites;
    } else {
        // The file holds the records before this one only (a later page queued behind it cannot
        // be appended either), and the page shown belongs to no record.
        if (path == m_strTrendFile)
            m_nRecordCount = std::min(m_nRecordCount, record - 1);
        if (page == m_nShownPage)
            m_bPageWriteBack = 0;
        KXMessageBox(Text("IDS_CFormviewOsciView_str4"), MsgButtons::Ok, MsgIcon::Default, this);
    }
    // The commands wait for the last outstanding page, whether it was written or failed.
    if (m_nPageWritesPending > 0)
        return;
    // The list is moved out before it is run, because a command may put itself off again and would
    // otherwise change the list being walked.
    const auto putOff = std::move(m_putOff);
    m_putOff.clear();
    for (auto command : putOff)
        (this->*command)();
}

// Called first by a command that needs the replay file: on true it must return, and it is called
// again from the start when the writes are done. A command asked for twice in the meantime runs
// twice.
bool CFormviewOsciView::PutOffWhilePagesAreWritten(void (CFormviewOsciView::*command)())
{
    if (m_nPageWritesPending == 0)
        return false;
    m_putOff.push_back(command);
    return true;
}

void CFormviewOsciView::StopDrive(int position)
{
    CMachineManager* list = GetMachineManager();
    if (position < 0 || position >= list->GetMachineCount())
        return;
    CMachine* m = list->GetMachine(position);
    if (m->GetConnState() != MACHINE_STATE_CONNECTED)
        return;
    if (m->GetCommType() == COMM_TYPE_ETHERNET_UDP) {
        // A streaming drive keeps its sampling flag until the answer to this write arrives;
        // OnCommTaskDone clears it and ends the run if it was the last.
        WriteRegister(m, OsciRegistersOf(m->GetModelName()).nStop);
        return;
    }
    m->osciActive = false;
    m->StopOsciPolling();
    if (!AnySampling())
        EndAcquisition(false);
}

// Stops every drive of the run. Unlike StopDrive, it clears the sampling flag of all drives at
// once, offline ones too, so the first STOP answer already finds none sampling.
void CFormviewOsciView::StopAcquisition()
{
    CMachineManager* list = GetMachineManager();
    bool polledStopped = false;
    bool stopWritten = false;
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        CMachine* m = list->GetMachine(i);
        if (m->GetConnState() == MACHINE_STATE_CONNECTED && m->osciChannelCount > 0) {
            if (m->GetCommType() == COMM_TYPE_ETHERNET_UDP) {
                if (WriteRegister(m, OsciRegistersOf(m->GetModelName()).nStop))
                    stopWritten = true;
            } else {
                m->osciActive = false;
                m->StopOsciPolling();
                polledStopped = true;
            }
        }
        m->osciActive = false;
    }
    // The polled drives have stopped: the run ends once, whatever drives stopped with it. A run
    // that no drive answers for any more ends here as well; streamed drives end it with their
    // STOP answer.
    if (polledStopped || !stopWritten)
        EndAcquisition(!stopWritten);
}

void CFormviewOsciView::OnDriveOffline(int position)
{
    CMachineManager* list = GetMachineManager();
    const int count = list->GetMachineCount();
    if (position < 0 || position >= count)
        return;
    list->GetMachine(position)->osciActive = false;
    m_trend.SetDriveConnState(position + 1, MACHINE_STATE_DISCONNECTED);
    if (m_bRunning.load()) {
        // Looks for another connected drive that holds a used channel, whether it samples yet or
        // not. nDrive counts from 1, so position 1 skips channels with nDrive 2. Without such a
        // drive nothing can deliver packets, and the run ends.
        bool other = false;
        const COsciChannelSet* set = GetOsciChannelSet();
        for (int k = 0; k < OSCI_CHANNEL_COUNT && !other; ++k) {
            const tagOsciChannel& c = set->aChannel[k];
            if (!c.bUsed || c.nDrive < 1 || c.nDrive > count || c.nDrive == position + 1)
                continue;
            other = list->GetMachine(c.nDrive - 1)->GetConnState() == MACHINE_STATE_CONNECTED;
        }
        if (!other)
            EndAcquisition(true);
    } else {
        DropEthOverrideWhenIdle();
    }
    // The read-outs are left alone while model data loads or drives are being deleted.
    if (!m_trend.IsLoadingModelData() && !IsDeletingDrives() && m_pListBar)
        m_pListBar->UpdateReadouts();
}

void CFormviewOsciView::OnMainClose()
{
    if (GetOsciChannelSet()->nChannelCount > 0) {
        // Channels whose drive is gone are dropped before the set is saved, so they do not return
        // with the project.
        if (m_pListBar)
            m_pListBar->DropOrphanChannels();
        SaveChannelSet();
    }
    if (m_bRunning.load())
        EndAcquisition(true);
    else if (m_bEthRaised) {
        ClearEthLinkOverride();
        m_bEthRaised = false;
    }
}

void CFormviewOsciView::SetSavedEthLink(int timeOut, int retry)
{
    m_nSavedEthTimeOut = timeOut;
    m_nSavedEthRetry = retry;
}

void CFormviewOsciView::OnPause()
{
    // Pausing stops only the view: the drives go on, and the stream callback still adds packets
    // because it looks at m_bRunning alone.
    m_bPaused = 1;
    m_trend.SetRunState(m_bRunning.load(), 1);
}

void CFormviewOsciView::OnTrendPaused() { m_bPaused = 1; }

// --- resets and drive changes ---------------------------------------------------------------

void CFormviewOsciView::ResetChannels()
{
    if (!m_pListBar)
        return;
    BeginFaultUpload(nullptr, 0);
    m_trend.ClearAll();
    {
        // The slots and the channel set are cleared under the trend's lock, which AcceptStreamBody
        // holds while it assigns channels on the stream's side.
        std::lock_guard<std::recursive_mutex> guard(m_trend.GetLock());
        for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
            GetOsciChannelSlots()[s] = {};
        GetOsciChannelSet()->ResetAll();
        m_trend.SetChannelCount(0);
    }
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        list->GetMachine(i)->osciChannelCount = 0;
        list->GetMachine(i)->osciActive = false;
    }
    DropEthOverrideWhenIdle();
    SetOsciFaultWaveMode(false);
    SetOsciRunning(false);
    SetOsciFileView(false);
    SetOsciPageModified(false);
    m_bRunning = 0;
    m_bPaused = 0;
    m_strTrendFile.clear();
    m_nRecord = 1;
    m_nRecordCount = 0;
    m_bFileShown = 1;
    m_bUnsaved = 0;
    m_bPageWriteBack = 1;
    m_pListBar->RefreshList();
    update();
}

// Removing position 1 moves the tables of drive 2 to 1, in step with the machine list. m_acq needs
// no shift, as it goes by serial number. A position beyond the table was never polled and has
// nothing to remove.
void CFormviewOsciView::RemoveDriveSlot(int position)
{
    // Every later drive's tables move down one place, whatever its link.
    if (position >= 0 && position < static_cast<int>(m_poll.size()))
        m_poll.erase(m_poll.begin() + position);
}

void CFormviewOsciView::ReleaseMachine(CMachine* gone, CMachine*)
{
    m_acq.erase(gone ? gone->GetSerial() : 0);
    std::lock_guard<std::recursive_mutex> guard(m_trend.GetLock());
    // Under the lock, so the stream callback sees either the whole upload state or none; with the
    // drive cleared, its further channel assignments are refused.
    if (gone && gone == m_pFaultMachine) {
        m_pFaultMachine = nullptr;
        m_nFaultDrive = 0;
    }
}

void CFormviewOsciView::OnChannelsChanged()
{
    COsciChannelSet* set = GetOsciChannelSet();
    {
        std::lock_guard<std::recursive_mutex> guard(m_trend.GetLock());
        // The channels a fault waveform assigned count on their drive.
        if (m_pFaultMachine && m_nFaultDrive > 0) {
            // Counted afresh from the channel set rather than added to, so handling the event
            // twice gives the same number.
            int n = 0;
            for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k)
                if (set->aChannel[k].bUsed && set->aChannel[k].nDrive == m_nFaultDrive)
                    ++n;
            m_pFaultMachine->osciChannelCount = n;
        }
        m_trend.SetChannelCount(set->nChannelCount);
    }
    update();
    // Outside the trend's lock: a message may have to be shown.
    SaveChannelSet();
}

void CFormviewOsciView::InvalidateAxes()
{
    SetOsciAxisRedraw(true);
    m_bBackDirty = true;
    update();
}

// --- polled drives --------------------------------------------------------------------------

void CFormviewOsciView::AddPolledSamples(int a, int i, int first, int end)
{
    (void)first;
    (void)end;
    CMachineManager* list = GetMachineManager();
    if (i < 0 || i >= list->GetMachineCount())
        return;
    CMachine* m = list->GetMachine(i);
    tagPollDrive& d = PollDrive(i);
    const std::uint32_t now = MachineMillisecond();
    if (a == 0) {
        d.nPacket += 1;
        d.dwStart = now;
        for (int p = 0; p < kPollPositions - 1; ++p)
            d.asLast[static_cast<size_t>(p)] = d.anChannel[static_cast<size_t>(p)] ? m->GetStatusValue(p + 1) : 0;
        return;
    }
    // With a start of 86399000 and a time of 1000 just after midnight, the sum is 86401000 and the
    // difference 2000 ms.
    std::uint64_t nowp = now;
    if (now < d.dwStart)
        nowp += kDayMs;
    if (nowp > d.dwStart)
        d.nPacket = static_cast<int>((nowp - d.dwStart) >> 5);
    // The first stretch begins at packet 0, so that the plot has no gap at its left edge.
    if (a == 1)
        a = 0;
    if (m_bPollBusy)
        return;
    const int last = d.nPacket;
    // Both ends count: from packet 20 to 22 there are 3. Packet 20 was the last of the previous
    // poll and is written again as the first of this one.
    const int n = last - a + 1;
    if (n < 1)
        return;

    // The drive's own table: the user's signed or unsigned choice and its scale file went there.
    const tagSignalTable* table = GetSeatedSignalTable(m);
    const int rows = table ? std::clamp(table->count, 0, tagSignalTable::kCapacity) : 0;
    const int c0 = rows > 0 ? table->items[0].sigControlCode : 0;
    struct Position {
        int p;
        const tagSignalItem* row;
        std::uint16_t from;
        std::uint16_t to;
    };
    std::vector<Position> positions;
    const COsciChannelSet* set = GetOsciChannelSet();
    for (int p = 0; p < kPollPositions - 1; ++p) {
        if (!d.anChannel[static_cast<size_t>(p)])
            continue;
        // The table's first row stands in when no row carries the position's control code; without
        // a table the row stays null and the value is taken as unsigned.
        const tagSignalItem* row = rows > 0 ? &table->items[0] : nullptr;
        for (int r = 0; r < rows; ++r)
            if (table->items[r].sigControlCode == p + c0) {
                row = &table->items[r];
                break;
            }
        // A per-unit channel's values go in per unit, the last one of the channel as it is now.
        const tagOsciChannel& c = set->aChannel[(d.anChannel[static_cast<size_t>(p)] - 1) % OSCI_CHANNEL_COUNT];
        const bool isSigned = row && row->unitScale < 0;
        const int statusScale = m->GetStatusScale(p + 1);
        // Both ends are converted with the channel's present terms, so a changed rating does not
        // show up as a ramp between two scales.
        positions.push_back({p, row, PolledPerUnitSample(c, d.asLast[static_cast<size_t>(p)], statusScale, isSigned),
                             PolledPerUnitSample(c, m->GetStatusValue(p + 1), statusScale, isSigned)});
    }
    // The raw values are kept, not the converted ones, and only after the positions have read the
    // old ones. This comes before the fault mode check, so the starting values stay current.
    for (int p = 0; p < kPollPositions - 1; ++p)
        d.asLast[static_cast<size_t>(p)] = m->GetStatusValue(p + 1);

    if (IsOsciFaultWaveMode())
        return;
    // Packets older than a ring's worth would only be overwritten by the newer ones.
    const int from = std::max(a, last - TREND_RING_PACKETS + 1);
    tagEthernetOscilloBody record;
    for (int l = from; l <= last; ++l) {
        // Tested for each packet, so a run that ends in between adds no more; packets up to number
        // 5 are let through.
        if (!m_bRunning.load() && l > 5)
            return;
        for (const Position& q : positions) {
            const int scale = q.row ? q.row->unitScale : 0;
            record.wChannel = static_cast<std::uint16_t>(d.anChannel[static_cast<size_t>(q.p)] - 1);
            record.wAddress = static_cast<std::uint16_t>(q.row ? q.row->sigControlCode : 0);
            // A negative scale marks a signed row; a row counts as a bit only with a positive
            // scale and sigType 1.
            InterpolatePolledPacket(q.from, q.to, l, a, n, scale<0, scale> 0 && q.row->sigType == 1, record.wSample);
            m_trend.AddPacket(static_cast<std::uint32_t>(l), &record);
            ++m_nBodyCount;
        }
    }
}

// Converts a polled status value into the sample a per-unit channel expects, full scale standing
// for the rated value. Other channels, and those whose rating cannot be read or used, get the
// status value unchanged.
std::uint16_t PolledPerUnitSample(const tagOsciChannel& c, std::uint16_t status, int statusScale, bool isSigned)
{
    double rated = 0.0;
    switch (c.nConvert) {
    case 1:
    case 3: rated = c.fRated; break;
    case 2:
    case 4:
    case 5:
    case 6: {
        std::uint16_t v = 0;
        if (!ReadOsciTermValue(c.pTermValue[0], &v))
            return status;
        rated = c.nConvert == 5 ? v + 2000.0 : static_cast<double>(v);
        if (c.bTermFactor[0])
            rated *= c.fTermFactor[0];
        // The scale's sign is ignored and a scale of 0 counts as 1, which keeps the division
        // defined.
        rated /= std::max(1, std::abs(c.nTermScale[0]));
        break;
    }
    default: return status;
    }
    if (!std::isfinite(rated) || rated == 0.0 || c.nFullScale == 0)
        return status;
    const double plain = (statusScale < 0 ? static_cast<double>(static_cast<std::int16_t>(status)) : status) /
                         std::max(1, std::abs(statusScale));
    // With status 2500, status scale 100, rating 50 and full scale 4096, plain is 25 and the
    // sample 25 * 4096 / 50 = 2048.
    const double x = std::round(plain * c.nFullScale / rated);
    // Limited before the cast, because converting a double outside the target's range is
    // undefined.
    if (isSigned)
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(x, -32768.0, 32767.0)));
    return static_cast<std::uint16_t>(std::clamp(x, 0.0, 65535.0));
}

// --- the stream -----------------------------------------------------------------------------

void CFormviewOsciView::BeginFaultUpload(CMachine* machine, int d)
{
    std::lock_guard<std::recursive_mutex> guard(m_trend.GetLock());
    m_pFaultMachine = machine;
    m_nFaultDrive = machine ? d : 0;
    m_strFaultFolder = machine ? ProjectFolder() : QString();
    m_nWindowFirst = 0;
    m_nWindowLast = -1;
    if (const tagSignalTable* table = machine ? GetSeatedSignalTable(machine) : nullptr; table && table->count > 0) {
        const unsigned r0 = static_cast<unsigned>(table->items[0].sigCode);
        const unsigned rows = static_cast<unsigned>(table->count);
        const unsigned bits = static_cast<unsigned>(table->typedCount);
        m_nWindowFirst = r0;
        // Every 17 typed rows count as one register. With r0 = 100, 50 rows and 34 of them typed,
        // the last one is 100 + 50 - 34 + 2 = 118. The 64-bit type keeps the -1 of an empty window
        // negative in comparisons.
        m_nWindowLast = static_cast<long long>(r0) + rows - bits + bits / 17;
    }
}

// The same tests as AcceptStreamBody, without messages or changes, so the caller can dump the
// packet before the refusal is reported.
bool CFormviewOsciView::IsBodyInWindow(unsigned char d, int channel, int reg) const
{
    std::lock_guard<std::recursive_mutex> guard(m_trend.GetLock());
    if (d < 1 || d != m_nFaultDrive || !m_pFaultMachine)
        return false;
    if (channel < 0 || channel >= OSCI_CHANNEL_COUNT)
        return false;
    const unsigned r = static_cast<unsigned>(reg);
    return r >= m_nWindowFirst && static_cast<long long>(r) <= m_nWindowLast;
}

bool CFormviewOsciView::AcceptStreamBody(unsigned char d, int channel, int reg)
{
    std::unique_lock<std::recursive_mutex> guard(m_trend.GetLock());
    if (d < 1 || d != m_nFaultDrive || !m_pFaultMachine) {
        // The lock is released before each message is posted, so the trend is not held up by it.
        guard.unlock();
        PostMessageText(QStringLiteral("设备站点号为%1错误!").arg(d));
        return false;
    }
    if (channel < 0 || channel >= OSCI_CHANNEL_COUNT) {
        guard.unlock();
        PostMessageText(Text("IDS_CFormviewOsciView_str1").arg(channel));
        return false;
    }
    const unsigned r = static_cast<unsigned>(reg);
    // The window is tested first, so a register outside it never reaches AssignChannelFromSignal.
    // The drive counts from 1 here and from 0 there.
    if (r < m_nWindowFirst || static_cast<long long>(r) > m_nWindowLast ||
        !AssignChannelFromSignal(m_pFaultMachine, static_cast<unsigned char>(d - 1), reg, channel)) {
        guard.unlock();
        PostMessageText(Text("IDS_CFormviewOsciView_str2").arg(reg));
        return false;
    }
    COsciChannelSet* set = GetOsciChannelSet();
    // Count and trend change under the same lock as the assignment; the rows and the drive's own
    // count follow later through the posted event.
    ++set->nChannelCount;
    m_trend.SetChannelCount(set->nChannelCount);
    return true;
}

void CFormviewOsciView::DumpWrongPacket(std::uint32_t header, std::uint16_t count,
                                        const tagEthernetOscilloBody* records)
{
    // The number keeps files of the same second apart, and also times that read alike, since the
    // parts are not padded: 1:23:04 and 12:03:04 would give 1234 and 1234 if the digits fell that
    // way.
    const int number = ++DumpCounter();
    QString folder;
    {
        std::lock_guard<std::recursive_mutex> guard(m_trend.GetLock());
        folder = m_strFaultFolder;
    }
    // The folder is set only while an upload has a drive; otherwise there is nowhere to write.
    if (folder.isEmpty())
        return;
    const QTime t = QTime::currentTime();
    const QString name =
        QStringLiteral("%1%2%3-%4-WrongOsc.ows").arg(t.hour()).arg(t.minute()).arg(t.second()).arg(number);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray text = QByteArray("WrongOsci:") + QByteArray::number(header).rightJustified(4, ' ') + ",\r\n";
    for (int k = 0; k < count; ++k) {
        const tagEthernetOscilloBody& r = records[k];
        text += QByteArray::number(r.wChannel) + ',' + QByteArray::number(r.wAddress) + ',';
        for (int j = 0; j < OSCI_PACKET_SAMPLES; ++j)
            text += QByteArray::number(r.wSample[j]) + ',';
        text += "\r\n";
    }
    file.write(text);
}

void CFormviewOsciView::OsciStreamCallback(void*, std::uint32_t, std::uint16_t count, std::uint16_t,
                                           std::uint32_t header, tagEthernetOscilloBody* records)
{
    // The active view is looked up instead of trusting the pointer handed over, so packets that
    // arrive when no view is active are dropped.
    CFormviewOsciView* view = GetActiveOsciView();
    if (!view || !records)
        return;
    if (!IsOsciFaultWaveMode()) {
        if (!view->m_bRunning.load())
            return;
        for (int k = 0; k < count; ++k) {
            // The records number their channels from 1, as WriteChannelMap sent them, while the
            // trend counts from 0. The record is changed in place.
            records[k].wChannel -= 1;
            view->m_trend.AddPacket(header, &records[k]);
            ++view->m_nBodyCount;
        }
        return;
    }
    unsigned char d = 0;
    {
        // The drive is copied under the lock, because the user interface thread may be starting or
        // ending an upload.
        std::lock_guard<std::recursive_mutex> guard(view->m_trend.GetLock());
        d = static_cast<unsigned char>(view->m_nFaultDrive);
    }
    // Packet 0 of an upload also says which signals follow: each record assigns a channel, and the
    // first refused one ends the packet. Later packets only add samples.
    if (header == 0) {
        int accepted = 0;
        for (int k = 0; k < count; ++k) {
            tagEthernetOscilloBody& r = records[k];
            r.wChannel -= 1;
            if (!view->IsBodyInWindow(d, r.wChannel, r.wAddress))
                view->DumpWrongPacket(header, count, records);
            if (!view->AcceptStreamBody(d, r.wChannel, r.wAddress))
                break;
            view->m_trend.AddPacket(0, &r);
            ++view->m_nBodyCount;
            ++accepted;
        }
        // Posted even when a record was refused, since the records before it may have added
        // channels.
        KxPostEvent(view, new QEvent(CFormviewOsciListBar::ChannelsChangedEvent()));
        if (accepted > 0) {
            view->m_bFileShown = 0;
            view->m_bUnsaved = 1;
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        records[k].wChannel -= 1;
        view->m_trend.AddPacket(header, &records[k]);
        ++view->m_nBodyCount;
    }
    if (header > 3 && IsOsciFaultWaveMode())
        KxPostEvent(view, new QEvent(AxesEventType()));
}

// Can be called from any thread: the text travels in an event, and customEvent shows the box from
// the event loop.
void CFormviewOsciView::PostMessageText(const QString& text) { KxPostEvent(this, new CMessageEvent(text)); }

void CFormviewOsciView::customEvent(QEvent* event)
{
    KxTakeEvent(event);
    if (event->type() == MessageEventType()) {
        KXMessageBox(static_cast<CMessageEvent*>(event)->m_text, MsgButtons::Ok, MsgIcon::Default, this);
    } else if (event->type() == AxesEventType()) {
        InvalidateAxes();
    } else if (event->type() == PageWrittenEventType()) {
        const auto* written = static_cast<CPageWrittenEvent*>(event);
        OnReplayPageWritten(written->m_path, written->m_record, written->m_page, written->m_result);
    } else if (event->type() == CFormviewOsciListBar::ChannelsChangedEvent()) {
        // The drive's channel count and the trend are brought up to date first, so the list is
        // rebuilt from settled numbers.
        OnChannelsChanged();
        if (m_pListBar)
            m_pListBar->RefreshList();
    }
    QWidget::customEvent(event);
}
