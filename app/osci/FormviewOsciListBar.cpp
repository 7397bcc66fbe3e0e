/*
 * Connects the channel list and its toolbar with the plot view and the drives. Toolbar commands go
 * through handlers set in the constructor, most of them straight to the view, which owns the
 * acquisition. Polled values and connection changes come in per drive, are turned into the drive's
 * position in the machine list and passed on to the view, after which the read-outs are refreshed.
 * The fault waveform command empties the channels, prepares the view for the upload and then asks
 * the drive for it. The view may go first, so its pointer is tested before use.
 */
#include "FormviewOsciListBar.h"

#include "CrossThreadPost.h"
#include "FormViewFrameOsci.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "Machine.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "ModelTexts.h"
#include "OsciUiHelpers.h"

#include <algorithm>

namespace {

using osciui::Text;

// Polled packets after which the cursors stay where the user puts them.
constexpr int kPolledCursorResetPackets = 50;

// The position counts from 0, while the channels' nDrive counts from 1, so callers add 1 before
// comparing. A drive not in the list, or null, gives -1 and must not be used as an index.
int PositionOf(const CMachine* machine)
{
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i)
        if (list->GetMachine(i) == machine)
            return i;
    return -1;
}

} // namespace

QEvent::Type CFormviewOsciListBar::ChannelsChangedEvent()
{
    // Registered once, at the first call; the stream callback posts this same type to the view,
    // which answers it too.
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
}

CFormviewOsciListBar::CFormviewOsciListBar(CFormviewOsciView* view, QWidget* parent) : QWidget(parent), m_pView(view)
{
    setObjectName(QStringLiteral("OsciListBar"));
    CreateToolBar();
    // The toolbar's channel and colour buttons.
    SetCommandHandler(32806, [this] { OnInvert(); });
    SetCommandHandler(32807, [this] { OnAddChannels(); });
    SetCommandHandler(32808, [this] { OnDeleteChannel(); });
    SetCommandHandler(32809, [this] { OnMoveUp(); });
    SetCommandHandler(32810, [this] { OnMoveDown(); });
    SetCommandHandler(32908, [this] {
        if (m_pView)
            m_pView->OnColorSet();
    });
    // The time axis button.
    SetCommandHandler(32805, [this] {
        if (m_pView)
            m_pView->OnTimeAxis();
    });
    // The toolbar's record, file and save buttons; adding channels offers the same save.
    SetCommandHandler(32800, [this] {
        if (m_pView)
            m_pView->OnPreviousRecord();
    });
    SetCommandHandler(32803, [this] {
        if (m_pView)
            m_pView->OnNextRecord();
    });
    SetCommandHandler(32844, [this] {
        if (m_pView)
            m_pView->OnOpenTrendFile();
    });
    SetCommandHandler(32845, [this] {
        if (m_pView)
            m_pView->OnSaveAs();
    });
    SetCommandHandler(32914, [this] {
        if (m_pView)
            m_pView->OnOpenSdCardFile();
    });
    // The hook is kept outside this object and can be called after the view has gone, so it holds
    // a guarded pointer instead of using the bar's own.
    SetSaveAsHook([view = QPointer<CFormviewOsciView>(view)] {
        if (view)
            view->OnSaveAs();
    });
    m_list = new CReportCtrl(this);
    m_list->setObjectName(QStringLiteral("OsciChannelList"));
    m_list->setProperty("ctrlId", 1113);
    m_list->SetOwner(this);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(15);
    m_list->setFont(font);
    InitColumns();
    LayoutList();
    if (m_pView)
        m_pView->m_pListBar = this;
    SetActiveOsciListBar(this);
    shellviews::SetOsciListBar(this);
    OnInitialUpdate();
}

CFormviewOsciListBar::~CFormviewOsciListBar()
{
    // Each registration is taken back only if it still points here, so a bar made in the meantime
    // keeps its own.
    if (GetActiveOsciListBar() == this)
        SetActiveOsciListBar(nullptr);
    shellviews::Forget(static_cast<IOsciListBar*>(this));
    if (m_pView && m_pView->m_pListBar == this)
        m_pView->m_pListBar = nullptr;
}

void CFormviewOsciListBar::OnFullScreen()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->ToggleFullScreen();
    if (CFormViewFrameOsci* frame = CFormViewFrameOsci::Of(this))
        frame->DivideRowsForFullScreen();
}

void CFormviewOsciListBar::SetMachine(CMachine* machine) { m_pMachine = machine; }

void CFormviewOsciListBar::ReleaseMachine(CMachine* gone, CMachine* next)
{
    if (m_pMachine == gone)
        m_pMachine = next;
}

// --- rows ---------------------------------------------------------------------------------

int CFormviewOsciListBar::GetRowCount() const { return m_list->GetRowCount(); }

std::uint32_t CFormviewOsciListBar::GetRowData(int row) const { return m_list->GetRowData(row); }

void CFormviewOsciListBar::DeleteRow(int row) { m_list->DeleteRow(row, false); }

// The leading :: is needed in this line and the next one: inside the class the member's name hides
// the free function.
void CFormviewOsciListBar::DropOrphanChannels() { ::DropOrphanChannels(this); }

void CFormviewOsciListBar::DropDriveChannels(CMachine* machine) { ::DropDriveChannels(this, machine); }

// --- relays ---------------------------------------------------------------------------------

void CFormviewOsciListBar::OnPolledValue(CMachine* machine, int block)
{
    if (!machine || IsDeletingDrives() || !m_pView)
        return;
    // The register is the low 16 bits of the block: 0x00010020 gives 0x20.
    const int reg = block & 0xFFFF;
    const int link = machine->GetCommType();
    // Modbus-TCP drives are polled like serial ones, so their values are taken alike.
    if (machine->GetConnState() == MACHINE_STATE_CONNECTED &&
        (link == COMM_TYPE_SERIAL || link == COMM_TYPE_MODBUS_TCP) && machine->osciActive &&
        machine->osciChannelCount > 0) {
        const int i = PositionOf(machine);
        if (i < 0)
            return;
        int pos = 0;
        int count = 0;
        machine->FindStatusBlock(reg, pos, count);
        if (pos > 1000)
            return;
        const COsciChannelSet* set = GetOsciChannelSet();
        // One matching channel is enough, because AddPolledSamples handles all positions of the
        // drive in one call; going on after a match would add the same packets again. Position 2
        // matches channels with nDrive 3.
        for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
            const tagOsciChannel& c = set->aChannel[k];
            if (c.bUsed && c.nDrive == i + 1 && c.nRegister == reg) {
                m_pView->AddPolledSamples(m_pView->PollDrive(i).nPacket, i, pos, pos + count);
                // The first packets of a polled run bring the cursors back to the plot's edges.
                if (m_pView->PollDrive(i).nPacket < kPolledCursorResetPackets)
                    m_pView->ResetCursors();
                break;
            }
        }
    }
    if (!IsOsciFaultWaveMode())
        UpdateReadouts();
}

void CFormviewOsciListBar::OnConnectState(CMachine* machine, int state)
{
    if (!machine || IsDeletingDrives() || !m_pView)
        return;
    const int i = PositionOf(machine);
    if (i < 0)
        return;
    m_pView->Trend().SetDriveConnState(i + 1, state);
    if (state == MACHINE_STATE_DISCONNECTED) {
        // OnDriveOffline clears the drive's sampling flag and ends the run if no other connected
        // drive holds a channel. StopDrive then acts only on a drive whose own state still reads
        // connected.
        m_pView->OnDriveOffline(i);
        m_pView->StopDrive(i);
    }
    UpdateReadouts();
}

// --- commands -------------------------------------------------------------------------------

void CFormviewOsciListBar::OnRun()
{
    if (!m_pView)
        return;
    if (IsOsciFaultWaveMode() || GetOsciChannelSet()->nChannelCount > OSCI_CHANNEL_COUNT) {
        KXMessageBox(Text("IDS_CFormviewOsciView_str21"), MsgButtons::Ok, MsgIcon::Default, this);
        return;
    }
    DropOrphanChannels();
    // A drive may have got its channel manager since the view was made; without this its stream
    // would not reach the view.
    m_pView->RegisterStreamCallback();
    m_pView->StartAcquisition();
}

void CFormviewOsciListBar::OnStop()
{
    if (m_pView)
        m_pView->StopAcquisition();
}

void CFormviewOsciListBar::OnFaultWave()
{
    // The upload wipes the samples: on OK they are saved first through the list's save command, and
    // a save that did not happen (cancelled, refused or failed) keeps them and asks for no upload.
    if (m_pView && m_pView->Trend().GetFillCount() > 0 &&
        KXMessageBox(Text("IDS_CFormviewOsciListBar_str8"), MsgButtons::OkCancel, MsgIcon::Default, this) ==
            MsgAnswer::Ok &&
        !m_pView->OnSaveAs())
        return;
    ClearRows();
    if (!m_pView)
        return;
    m_pView->Trend().ResetForLoad();
    m_pView->ResetChannels();
    // Set after ResetChannels, which switches the mode off and clears the upload's drive. The
    // later failure paths switch it off again, since OnRun refuses to start while it is on.
    SetOsciFaultWaveMode(true);
    CMachine* m = m_pMachine;
    const int position = PositionOf(m);
    if (!m || position < 0) {
        SetOsciFaultWaveMode(false);
        return;
    }
    const QString model = m->GetModelName();
    // Both values also stand in the view's OsciRegistersOf for the same models; the view
    // recognises the drive's answer by that register, so the two places must agree.
    int reg = 0x3214; // LRW530 and the models without a register of their own
    if (model == QLatin1String("VQ7400") || model == QLatin1String("uMPX")) {
        m->StartOsciStream();
        m->WriteValue(0x3202, 1);
        reg = 0x2004;
    }
    // The callback, the drive number and the register window must be in place before the request
    // is written, because packets that arrive earlier would be refused as belonging to no drive.
    m_pView->RegisterStreamCallback();
    m_pView->BeginFaultUpload(m, position + 1);
    const std::uint16_t zero = 0;
    if (!m->WriteMulti(reg, 1, 6, &zero)) {
        KXMessageBox(Text("IDS_CFormviewOsciListBar_str9"), MsgButtons::Ok, MsgIcon::Default, this);
        SetOsciFaultWaveMode(false);
        // Clears the upload's drive and window again, so that late packets are not assigned to
        // channels.
        m_pView->BeginFaultUpload(nullptr, 0);
        return;
    }
    m_bFaultWaveAsked = 1;
}

void CFormviewOsciListBar::customEvent(QEvent* event)
{
    KxTakeEvent(event);
    if (event->type() == ChannelsChangedEvent()) {
        std::lock_guard<std::recursive_mutex> guard(m_csList);
        RefreshList();
    }
    QWidget::customEvent(event);
}
