#include "FormviewOsciListBar.h"

#include "CrossThreadPost.h"
#include "FormViewFrameOsci.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "Machine.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "ModelTexts.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Text(const char* key) { return ModelText(QString::fromLatin1(key)); }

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
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
}

CFormviewOsciListBar::CFormviewOsciListBar(CFormviewOsciView* view, QWidget* parent) : QWidget(parent), m_pView(view)
{
    setObjectName(QStringLiteral("OsciListBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CreateToolBar();
    m_list = new QListWidget(this);
    layout->addWidget(m_list);
    if (m_pView)
        m_pView->m_pListBar = this;
    SetActiveOsciListBar(this);
    shellviews::SetOsciListBar(this);
    // A new list starts from an empty channel set.
    if (m_pView)
        m_pView->ResetChannels();
}

CFormviewOsciListBar::~CFormviewOsciListBar()
{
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

// --- rows -----------------------------------------------------------------------------------

std::uint32_t CFormviewOsciListBar::GetRowData(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rows[static_cast<size_t>(row)] : 0;
}

void CFormviewOsciListBar::DeleteRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_rows.erase(m_rows.begin() + row);
    ShowRows();
}

void CFormviewOsciListBar::RefreshList()
{
    const COsciChannelSet* set = GetOsciChannelSet();
    std::vector<std::uint32_t> rows;
    auto rowData = [set](int k) {
        return static_cast<std::uint32_t>((static_cast<std::uint32_t>(set->aChannel[k].nRow & 0xFFFF) << 16) | k);
    };
    // Rows of channels still used keep their order; channels without a row are appended.
    for (std::uint32_t r : m_rows) {
        const int k = static_cast<int>(r & 0xFF);
        if (k < OSCI_CHANNEL_COUNT && set->aChannel[k].bUsed)
            rows.push_back(rowData(k));
    }
    for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
        if (!set->aChannel[k].bUsed)
            continue;
        const bool listed =
            std::any_of(rows.begin(), rows.end(), [k](std::uint32_t r) { return static_cast<int>(r & 0xFF) == k; });
        if (!listed)
            rows.push_back(rowData(k));
    }
    m_rows = std::move(rows);
    ShowRows();
}

void CFormviewOsciListBar::ShowRows()
{
    const COsciChannelSet* set = GetOsciChannelSet();
    m_list->clear();
    for (std::uint32_t r : m_rows)
        m_list->addItem(set->aChannel[r & 0xFF].szName);
}

void CFormviewOsciListBar::RenumberChannels()
{
    COsciChannelSet* set = GetOsciChannelSet();
    for (int row = 0; row < GetRowCount(); ++row)
        set->aChannel[m_rows[static_cast<size_t>(row)] & 0xFF].nOrder = row;
}

void CFormviewOsciListBar::DropOrphanChannels() { ::DropOrphanChannels(this); }

void CFormviewOsciListBar::DropDriveChannels(CMachine* machine) { ::DropDriveChannels(this, machine); }

// --- relays ---------------------------------------------------------------------------------

void CFormviewOsciListBar::OnPolledValue(CMachine* machine, int block)
{
    if (!machine || IsDeletingDrives() || !m_pView)
        return;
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
        for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
            const tagOsciChannel& c = set->aChannel[k];
            if (c.bUsed && c.nDrive == i + 1 && c.nRegister == reg) {
                m_pView->AddPolledSamples(m_pView->PollDrive(i).nPacket, i, pos, pos + count);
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
    if (m_pView && m_pView->Trend().GetFillCount() > 0)
        // Saving first belongs to the list's save command; the upload goes on either way.
        KXMessageBox(Text("IDS_CFormviewOsciListBar_str8"), MsgButtons::OkCancel, MsgIcon::Default, this);
    m_rows.clear();
    ShowRows();
    if (!m_pView)
        return;
    m_pView->Trend().ResetForLoad();
    m_pView->ResetChannels();
    SetOsciFaultWaveMode(true);
    CMachine* m = m_pMachine;
    const int position = PositionOf(m);
    if (!m || position < 0) {
        SetOsciFaultWaveMode(false);
        return;
    }
    const QString model = m->GetModelName();
    int reg = 0x3214; // LRW530 and the models without a register of their own
    if (model == QLatin1String("VQ7400") || model == QLatin1String("uMPX")) {
        m->StartOsciStream();
        m->WriteValue(0x3202, 1);
        reg = 0x2004;
    }
    m_pView->RegisterStreamCallback();
    m_pView->BeginFaultUpload(m, position + 1);
    const std::uint16_t zero = 0;
    if (!m->WriteMulti(reg, 1, 6, &zero)) {
        KXMessageBox(Text("IDS_CFormviewOsciListBar_str9"), MsgButtons::Ok, MsgIcon::Default, this);
        SetOsciFaultWaveMode(false);
        m_pView->BeginFaultUpload(nullptr, 0);
        return;
    }
    m_bFaultWaveAsked = 1;
}

void CFormviewOsciListBar::customEvent(QEvent* event)
{
    KxTakeEvent(event);
    if (event->type() == ChannelsChangedEvent())
        RefreshList();
    QWidget::customEvent(event);
}
