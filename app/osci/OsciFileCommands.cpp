// The plot view's commands on files and records: stepping through the records of the current
// trend file, opening a trend file or a drive's SD-card file (with the offer to save live data
// first), saving the data as a trend file or as comma-separated text, and writing a shown record
// back into its file.
//
// A shown record may be changed (inverted, moved, time axis, signal properties); the change is
// written back into the record before another record is shown, as long as the rows still belong
// to that record (m_bPageWriteBack).
//
// User interface thread only. The open, stepping and paging commands are offered only while no
// acquisition runs, so no packet arrives during a read. The page of an ended run is written into
// the replay file behind the window: a command that reads, rewrites or moves that file waits
// until it is there (PutOffWhilePagesAreWritten) and then runs.
#include "FileDialogFolders.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "OsciChannelRules.h"
#include "OsciFileDialog.h"
#include "TrendFileFormat.h"
#include "OsciUiHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

using osciui::Text;

void Message(const char* key, QWidget* parent) { KXMessageBox(Text(key), MsgButtons::Ok, MsgIcon::Default, parent); }

// The SD-card files' filter, the drives' own text.
const char16_t kSdCardFilter[] = u"SD卡数据文件(*.csv)|*.csv";

// --- the file dialog ---

class CQtOsciFileDialog final : public IOsciFileDialog {
public:
    QString Ask(const tagOsciFileRequest& request, QWidget* parent) override
    {
        QFileDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("OsciFileDialog"));
        dialog.setDirectory(request.strFolder);
        dialog.setNameFilter(request.strFilter);
        if (request.bSave) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(request.strDefaultSuffix);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
    }
};

IOsciFileDialog*& FileDialogService()
{
    static IOsciFileDialog* service = nullptr;
    return service;
}

QString AskFile(const tagOsciFileRequest& request, QWidget* parent)
{
    static CQtOsciFileDialog qtDialog;
    IOsciFileDialog* service = FileDialogService() ? FileDialogService() : &qtDialog;
    return service->Ask(request, parent);
}

// --- helpers ---

// The samples per screen of a time axis in seconds at a packet period in milliseconds.
int SamplesPerScreen(float seconds, int period)
{
    if (period <= 0)
        period = OSCI_PACKET_PERIOD;
    return static_cast<int>(1000.0 * static_cast<double>(seconds) * OSCI_PACKET_SAMPLES / period);
}

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Copies source over target: the target is replaced only by a complete copy.
bool ReplaceByCopy(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty())
        return false;
    if (SameFile(source, target))
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), kChunk);
        if (got < 0) {
            out.cancelWriting();
            break;
        }
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got) {
            out.cancelWriting();
            break;
        }
    }
    return out.commit();
}

// The page shown written back into its record of the current trend file.
bool RewriteShownPage(CFormviewOsciView& view)
{
    CTrend& trend = view.Trend();
    return trend.WriteTrendFile(view.m_strTrendFile, view.m_nRecord, 0, trend.GetFillCount() - 1, 1) == 0;
}

// The choice of a file to open; empty when the user cancelled or chose a file of another kind.
QString ChooseFileToOpen(CFormviewOsciView& view, bool sdCard)
{
    const QString folder = view.FileDialogFolder();
    SetOsciLastFolder(folder);
    tagOsciFileRequest request;
    request.bSave = false;
    request.strFolder = folder;
    request.strFilter =
        OsciQtFileFilter(sdCard ? QString::fromUtf16(kSdCardFilter) : Text("IDS_CFormviewOsciView_str5"));
    const QString path = AskFile(request, &view);
    if (path.isEmpty())
        return QString();
    // The kind is told by the name alone, written as the dialog's filter writes it.
    if (!path.contains(sdCard ? QLatin1String(".csv") : QLatin1String(".osc")))
        return QString();
    return path;
}

// The save dialog for a trend file of the live data; empty when cancelled.
QString AskTrendFileToSave(CFormviewOsciView& view)
{
    tagOsciFileRequest request;
    request.bSave = true;
    request.strFolder = view.FileDialogFolder();
    request.strFilter = OsciQtFileFilter(Text("IDS_CFormviewOsciView_str5"));
    request.strDefaultSuffix = QStringLiteral("osc");
    return AskFile(request, &view);
}

bool HasSuffix(const QString& path, const char* suffix)
{
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// Live data not saved yet, before a file replaces it: the user may save the current trend file
// (the replay file with every record of the run) under a name of their own. False when the
// command ends here.
bool OfferToSaveLiveData(CFormviewOsciView& view)
{
    if (view.m_bFileShown.load() || !view.m_bUnsaved.load())
        return true;
    if (KXMessageBox(Text("IDS_CFormviewOsciView_str6"), MsgButtons::YesNo, MsgIcon::Default, &view) != MsgAnswer::Yes)
        return true;
    const QString path = AskTrendFileToSave(view);
    if (path.isEmpty())
        return true;
    if (!HasSuffix(path, "osc")) {
        Message("IDS_CFormviewOsciView_str7", &view);
        return false;
    }
    if (IsOsciPageModified() && view.m_bPageWriteBack) {
        if (view.m_pListBar)
            view.m_pListBar->RenumberChannels();
        if (!RewriteShownPage(view)) {
            Message("IDS_CFormviewOsciView_str4", &view);
            return false;
        }
    }
    SetOsciPageModified(false);
    // A move that fails keeps the data where it was and the file unopened, so that nothing is
    // lost that the user wanted saved.
    if (!CFormviewOsciView::MoveTrendFile(view.m_strTrendFile, path)) {
        Message("IDS_CFormviewOsciView_str8", &view);
        return false;
    }
    view.m_strTrendFile = path;
    view.m_bUnsaved = 0;
    return true;
}

// A read that failed after the oscilloscope was emptied: reported, and the rows follow the empty
// channel set.
void ReportFailedRead(CFormviewOsciView& view, const char* key)
{
    if (view.m_pListBar)
        view.m_pListBar->RefreshList();
    view.RedrawPlot();
    Message(key, &view);
}

} // namespace

IOsciFileDialog* SetOsciFileDialog(IOsciFileDialog* service)
{
    IOsciFileDialog* before = FileDialogService();
    FileDialogService() = service;
    return before;
}

QString OsciQtFileFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i];
        if (text.isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        const QString tail = QLatin1Char('(') + patterns + QLatin1Char(')');
        filters.append(text.trimmed().endsWith(tail) ? text.trimmed() : text.trimmed() + QLatin1Char(' ') + tail);
    }
    return filters.join(QStringLiteral(";;"));
}

// --- record stepping ---------------------------------------------------------------------------

namespace {

void StepRecord(CFormviewOsciView& view, int delta)
{
    SetOsciFileLoading(true);
    if (view.m_pListBar)
        view.m_pListBar->RenumberChannels();
    if (IsOsciPageModified() && view.m_bPageWriteBack) {
        if (!RewriteShownPage(view)) {
            Message("IDS_CFormviewOsciView_str4", &view);
            SetOsciFileLoading(false);
            return;
        }
    }
    SetOsciPageModified(false);
    const int before = view.m_nRecord;
    view.m_nRecord += delta;
    // Stepping through the replay file of this run leaves the view live, so that the next run
    // goes on appending to the same file.
    const int shown = view.m_bFileShown.load();
    const bool stepped = view.ShowTrendRecord(view.m_strTrendFile);
    bool read = stepped;
    if (!stepped) {
        // The record cannot be shown: the number stays with the record shown before, read again
        // when it can be, and a page that is no record's is written back into none.
        view.m_nRecord = before;
        read = view.ShowTrendRecord(view.m_strTrendFile);
        view.m_nReadError = 0;
    }
    view.m_bFileShown = shown;
    if (view.m_pListBar)
        view.m_pListBar->RefreshList();
    SetOsciFileLoading(false);
    view.m_bPageWriteBack = read ? 1 : 0;
    view.RedrawPlot();
    if (!stepped)
        Message("IDS_CFormviewOsciView_str51", &view);
}

} // namespace

void CFormviewOsciView::OnNextRecord()
{
    if (m_bRunning.load() || PutOffWhilePagesAreWritten(&CFormviewOsciView::OnNextRecord) ||
        m_nRecord >= m_nRecordCount)
        return;
    StepRecord(*this, 1);
}

void CFormviewOsciView::OnPreviousRecord()
{
    if (m_bRunning.load() || PutOffWhilePagesAreWritten(&CFormviewOsciView::OnPreviousRecord) || m_nRecord <= 1)
        return;
    StepRecord(*this, -1);
}

// --- reading files -----------------------------------------------------------------------------

namespace {

// A page just read: the view takes its time axis and its own sample period (the view's may still
// be another page's, an SD-card page's for instance, and a record saved from such a page carries
// that page's period), and its channels are bound to the project's drives.
void FollowReadPage(CFormviewOsciView& view)
{
    CTrend& trend = view.Trend();
    view.m_fTimeAxis = trend.GetTimePerScreen();
    view.m_nPacketPeriod = trend.GetSamplePeriod();
    trend.SetSamplesPerScreen(SamplesPerScreen(view.m_fTimeAxis, view.m_nPacketPeriod));
    RebindChannels();
    view.m_bFileShown = 1;
}

} // namespace

bool CFormviewOsciView::ShowTrendRecord(const QString& path)
{
    SetOsciFileView(true);
    m_bPageWriteBack = 1;
    const int result =
        m_bRecordReader ? m_trend.ReadTrendRecord(path, m_nRecord) : m_trend.ReadTrendFile(path, m_nRecord);
    m_bRecordReader = 0;
    if (result == -1)
        return false;
    if (result != 0) {
        m_nReadError = result;
        return false;
    }
    FollowReadPage(*this);
    return true;
}

bool CFormviewOsciView::ShowSdCardRecord(const QString& path)
{
    SetOsciFileView(true);
    m_bPageWriteBack = 1;
    const int result = m_trend.ReadSdCardCsv(path, m_nRecord);
    m_bRecordReader = 0;
    // A file that could not be read has left the oscilloscope empty: nothing to bind.
    if (result < 0)
        return false;
    FollowReadPage(*this);
    return true;
}

namespace {

bool LoadFile(CFormviewOsciView& view, const QString& path, bool sdCard)
{
    view.m_nRecord = 1;
    SetOsciFileLoading(true);
    if (!(sdCard ? view.ShowSdCardRecord(path) : view.ShowTrendRecord(path))) {
        SetOsciFileLoading(false);
        return false;
    }
    // An SD-card file is one page; a trend file's header counts its records.
    view.m_nRecordCount = sdCard ? 1 : view.Trend().GetFileRecordCount();
    if (view.m_pListBar)
        view.m_pListBar->RefreshList();
    view.RedrawPlot();
    view.m_bPageWriteBack = 1;
    SetOsciLastFolder(QFileInfo(path).absolutePath());
    view.m_strTrendFile = path;
    SetOsciFileLoading(false);
    return true;
}

} // namespace

bool CFormviewOsciView::LoadTrendFile(const QString& path) { return LoadFile(*this, path, false); }

bool CFormviewOsciView::LoadSdCardFile(const QString& path) { return LoadFile(*this, path, true); }

QString CFormviewOsciView::FileDialogFolder() const
{
    const QString last = GetOsciLastFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // The recordings' folder beside the project when there is one, else the project's folder (or
    // the user's home): a dialog given a folder that does not exist would start in any folder.
    QString base = GetOsciBaseFolder();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = ProjectFilesFolder();
    const QString trend = QDir(base).filePath(QStringLiteral("Trend"));
    return QFileInfo(trend).isDir() ? trend : base;
}

// --- the open commands -------------------------------------------------------------------------

void CFormviewOsciView::OnOpenTrendFile()
{
    if (m_bRunning.load() || PutOffWhilePagesAreWritten(&CFormviewOsciView::OnOpenTrendFile))
        return;
    const QString path = ChooseFileToOpen(*this, false);
    if (path.isEmpty() || !OfferToSaveLiveData(*this))
        return;
    m_bRecordReader = 0;
    m_nReadError = 0;
    if (!LoadTrendFile(path)) {
        switch (m_nReadError) {
        case 0: ReportFailedRead(*this, "IDS_CFormviewOsciView_str51"); break;
        case TREND_CHECK_OPEN: Message("IDS_CTrend_str6", this); break;
        case TREND_CHECK_EMPTY:
        case TREND_CHECK_NO_END: Message("IDS_CTrend_str7", this); break;
        case TREND_CHECK_END: Message("IDS_CTrend_str9", this); break;
        case TREND_CHECK_HEADER:
            if (KXMessageBox(Text("IDS_CTrend_str8"), MsgButtons::YesNo, MsgIcon::Default, this) == MsgAnswer::Yes) {
                m_bRecordReader = 1;
                if (!LoadTrendFile(path))
                    ReportFailedRead(*this, "IDS_CFormviewOsciView_str51");
            }
            break;
        default: break;
        }
    }
    m_nReadError = 0;
    SetOsciFaultWaveMode(false);
}

void CFormviewOsciView::OnOpenSdCardFile()
{
    if (m_bRunning.load() || PutOffWhilePagesAreWritten(&CFormviewOsciView::OnOpenSdCardFile))
        return;
    const QString path = ChooseFileToOpen(*this, true);
    if (path.isEmpty() || !OfferToSaveLiveData(*this))
        return;
    m_bRecordReader = 0;
    if (!LoadSdCardFile(path))
        ReportFailedRead(*this, "IDS_CFormviewOsciView_str52");
}

bool CFormviewOsciView::MoveTrendFile(const QString& source, const QString& target)
{
    if (target.isEmpty())
        return QFile::remove(source);
    if (source.isEmpty() || !QFileInfo::exists(source))
        return false;
    if (SameFile(source, target))
        return true;
    // Within one file system a rename replaces the target at once; elsewhere a complete copy
    // replaces it and only then is the source deleted.
    std::error_code error;
    std::filesystem::rename(source.toStdString(), target.toStdString(), error);
    if (!error)
        return true;
    if (!ReplaceByCopy(source, target))
        return false;
    QFile::remove(source);
    return true;
}

// --- saving ------------------------------------------------------------------------------------

bool CFormviewOsciView::OnSaveAs()
{
    // Nothing recorded: nothing to lose either.
    if (m_trend.GetRecordedChannelCount() == 0)
        return true;
    tagOsciFileRequest request;
    request.bSave = true;
    request.strFolder = FileDialogFolder();
    request.strFilter = OsciQtFileFilter(Text("IDS_CFormviewOsciView_str13"));
    request.strDefaultSuffix = QStringLiteral("osc");
    const QString path = AskFile(request, this);
    if (path.isEmpty())
        return false;
    const bool osc = HasSuffix(path, "osc");
    if (!osc && !HasSuffix(path, "csv")) {
        Message("IDS_CFormviewOsciView_str7", this);
        return false;
    }
    if (m_pListBar)
        m_pListBar->RenumberChannels();
    if (osc) {
        // Every stored sample as a new trend file of one record.
        if (m_trend.WriteTrendFile(path, 1, 0, m_trend.GetFillCount() - 1, 0) != 0) {
            Message("IDS_CFormviewOsciView_str14", this);
            return false;
        }
        m_bUnsaved = 0;
        return true;
    }
    // The samples on the screen.
    const int v = m_trend.GetViewPos();
    const int first = std::max(v - m_trend.GetSamplesPerScreen(), 0);
    if (m_trend.WriteCsvFile(path, 1, first, v, 0) != 0) {
        Message("IDS_CFormviewOsciView_str15", this);
        return false;
    }
    m_bUnsaved = 0;
    return true;
}

void CFormviewOsciView::OnSaveShownPage()
{
    if (m_trend.GetRecordedChannelCount() == 0 || PutOffWhilePagesAreWritten(&CFormviewOsciView::OnSaveShownPage))
        return;
    if (m_pListBar)
        m_pListBar->RenumberChannels();
    if (IsOsciFileView()) {
        // The page-modified flag stays until the record holds the page.
        if (!RewriteShownPage(*this)) {
            Message("IDS_CFormviewOsciView_str4", this);
            return;
        }
        SetOsciPageModified(false);
        return;
    }
    const QString path = AskTrendFileToSave(*this);
    if (path.isEmpty())
        return;
    if (!HasSuffix(path, "osc")) {
        Message("IDS_CFormviewOsciView_str7", this);
        return;
    }
    if (ReplaceByCopy(m_strTrendFile, path))
        m_bUnsaved = 0;
    else
        Message("IDS_CFormviewOsciView_str8", this);
    SetOsciPageModified(false);
}

bool CFormviewOsciView::OnFileCommand(int id)
{
    switch (id) {
    case 32800: OnPreviousRecord(); return true;
    case 32803: OnNextRecord(); return true;
    case 32844: OnOpenTrendFile(); return true;
    case 32845: OnSaveShownPage(); return true;
    default: return false;
    }
}
