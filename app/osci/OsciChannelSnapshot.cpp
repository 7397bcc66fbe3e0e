// The plot view's side of the channel-set snapshot: the channels the oscilloscope shows are
// written to "OscChSave.ods" in the project's folder after every change of the set and when the
// main window closes, and read back when the channel list is first shown, so that the
// oscilloscope opens with the channels it had when the project was last used.
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "OsciChannelRules.h"
#include "TrendFileFormat.h"
#include "OsciUiHelpers.h"

#include <QFileInfo>

namespace {

using osciui::Text;

// The snapshot's path in the folder of the open project's file; empty without a project.
QString SnapshotPath()
{
    const QString folder = osciui::ProjectFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(TREND_SET_FILE);
}

// The longest time axis the time axis dialog accepts; a snapshot's time outside (0, 600] s is
// damaged and reads as the default 10 s.
constexpr float kMaxScreenSeconds = 600.0f;
constexpr float kDefaultScreenSeconds = 10.0f;

} // namespace

bool CFormviewOsciView::SaveChannelSet()
{
    // A shown file or a fault waveform is not the user's channel choice.
    if (IsOsciFileView() || IsOsciFaultWaveMode())
        return true;
    const QString path = SnapshotPath();
    if (path.isEmpty())
        return true;
    if (m_trend.WriteChannelSetFile(path) == 0)
        return true;
    KXMessageBox(Text("IDS_CFormviewOsciView_str17"), MsgButtons::Ok, MsgIcon::Warning, this);
    return false;
}

void CFormviewOsciView::LoadChannelSet()
{
    const QString path = SnapshotPath();
    // A missing, foreign or damaged snapshot is no error: the oscilloscope opens without channels.
    if (path.isEmpty() || m_trend.ReadChannelSetFile(path) == -1 || GetOsciChannelSet()->nChannelCount <= 0) {
        ResetChannels();
        return;
    }
    SetOsciFileView(true);
    float seconds = m_trend.GetTimePerScreen();
    if (!(seconds > 0.0f && seconds <= kMaxScreenSeconds)) {
        seconds = kDefaultScreenSeconds;
        m_trend.SetTimePerScreen(seconds);
    }
    m_fTimeAxis = seconds;
    m_trend.SetSamplesPerScreen(static_cast<int>(1000.0 * m_fTimeAxis * 64.0) / m_nPacketPeriod);
    ::RebindChannels();
    if (m_pListBar)
        m_pListBar->RefreshList();
    RedrawPlot();
    // Channels of drives the project no longer has are not shown.
    if (m_pListBar)
        m_pListBar->DropOrphanChannels();
}
