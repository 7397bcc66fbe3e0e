// The oscilloscope's plot view, its acquisition side: how samples come from the drives into the
// trend engine and how an acquisition starts and ends.
//
// A drive on a UDP link streams: the view writes its start, configuration and channel-map
// registers, each written when the previous one is answered, and the drive then sends records of
// 64 samples that the communication library hands to OsciStreamCallback on its oscilloscope
// thread. A drive on a serial or Modbus-TCP link is polled: its channel signals are read as status
// values every 90 ms, and each new value becomes interpolated packets (AddPolledSamples). A drive
// may also upload a fault waveform it has stored, which defines the channels itself.
//
// Threads. The stream callback runs on the library's oscilloscope threads and touches no widget,
// no drive list and no drive: it reads atomic flags, feeds the trend (which locks itself) and,
// while a fault waveform is uploaded, assigns channels under the trend lock from a snapshot of
// the uploading drive taken by the command. Messages it has to show and the change of the channel
// count are posted to the user interface thread. Everything else runs on the user interface thread.
#pragma once

#include "OsciChannelSet.h"
#include "ShellViews.h"
#include "Trend.h"

#include <CommuDefine.h>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CMachine;
class CCmdUI;
class CFormviewOsciListBar;
class QPainter;
class QPrinter;
struct tagSignalTable;

// The view's timers: the plot's repaint, the list's read-outs, and the watch (sampling flags,
// command locks and the stall watchdog). Ticks without a body before a run counts as stalled.
inline constexpr int OSCI_TIMER_REDRAW = 0;
inline constexpr int OSCI_TIMER_READOUT = 1;
inline constexpr int OSCI_TIMER_WATCH = 2;
inline constexpr int OSCI_TIMER_PERIOD = 200;
inline constexpr int OSCI_STALL_TICKS = 17;
// A printed page is never drawn wider than this many 1/96 inch.
inline constexpr int OSCI_PAGE_MAX_WIDTH = 1090;

// The plot rectangle of a client area: 10 % of the width free on each side, 31 pixels above and
// 26 below.
QRect OsciPlotRectOf(const QRect& client);
// The drawing rectangle of a page (1/96 inch) after the width clamp: a page 1090 units wide or
// wider, or any page while the screen is wider than 1090 pixels, is drawn 1090 units wide.
QRect OsciClampedPageRect(const QRect& page, int screenWidth);
// The plot rectangle on a clamped page whose legend starts at legendTop.
QRect OsciPagePlotRect(const QRect& page, int legendTop);
// The redraw period after a zoom or its undo: T whole seconds across the plot now, A those of the
// time axis; 0 when the period stays.
int OsciZoomRedrawPeriod(int wholeSecondsShown, int wholeSecondsAxis);
// The print dialog of the print command: true to print with the printer as it was set up. The
// program shows Qt's print dialog; tests give one of their own (null: the program's again).
using OsciPrintDialogFunc = bool (*)(QPrinter& printer, QWidget* parent);
void SetOsciPrintDialogFunc(OsciPrintDialogFunc func);

// True when the channel set has channels and the drive of one of them is connected.
bool OsciAnyChannelDriveConnected();
// The box of a zoom from the press point and the release point, normalised; false when the two
// share a row or a column (no box).
bool OsciNormalisedBox(QPoint press, QPoint release, QRect* box);

// The oscilloscope registers of a drive's model.
struct tagOsciRegisters {
    int nStart = 0;
    int nConfig = 0;
    int nStop = 0;
    int nFault = 0;
    int nChannelMap = 0;
};
tagOsciRegisters OsciRegistersOf(const QString& model);

// Repeats of a write the drive answers with an error (or that cannot be queued) before the drive
// is left out of the acquisition and reported.
inline constexpr int OSCI_WRITE_REPEATS = 3;

// The 64 samples of packet l of a polled signal that moved from L0 (the value at the end of the
// last interpolation) to V over the packets a..a + n - 1: sample j of packet l is
// L0 + (V - L0) * k / (n * 64) with k = (l - a) * 64 + j + 1, so the last sample of the last packet
// is V. Unsigned signals step once per packet: every sample of packet l is
// L0 + (l - a + 1) * (V - L0) / n. Signed signals (isSigned) read both values as signed 16-bit; a
// bit signal (isBit) holds V throughout. Computed in 64 bits: no step truncates to zero, a long
// gap does not overflow and a falling value does not wrap.
void InterpolatePolledPacket(std::uint16_t l0, std::uint16_t v, int l, int a, int n, bool isSigned, bool isBit,
                             std::uint16_t* out);

// A polled drive's status item holds a signal's plain value, in the item's own scale (what the
// run-parameter pane shows), while a channel of a per-unit kind (1 to 6) keeps its samples in per
// unit of its rated value, the kind's full scale standing for it, as a streaming drive sends them.
// The status value is put in per unit of the channel's rated value (kinds 2, 4, 5 and 6: its first
// term's parameter now), rounded and kept within 16 bits, signed when isSigned. Another kind, or
// a rated value that is 0 or unknown, leaves the status value as it is.
std::uint16_t PolledPerUnitSample(const tagOsciChannel& c, std::uint16_t status, int statusScale, bool isSigned);

class CFormviewOsciView : public QWidget, public IOsciView, public ITrendObserver {
    Q_OBJECT

public:
    static constexpr int kPollPositions = 128;

    // clock: where the trend takes its start times from (null: the local clock).
    explicit CFormviewOsciView(QWidget* parent = nullptr, ITrendClock* clock = nullptr);
    ~CFormviewOsciView() override;

    // --- IOsciView ---
    bool IsRunning() const override { return m_bRunning.load() != 0; }
    void OnMainClose() override;
    void StopAcquisition() override;
    void OnCommTaskDone(CMachine* machine, int answer) override;
    void OnDriveOffline(int position) override;
    void StopDrive(int position) override;
    void RemoveDriveSlot(int position) override;
    void SetSavedEthLink(int timeOut, int retry) override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    // --- ITrendObserver ---
    void OnTrendPaused() override;

    // --- acquisition ---
    void RegisterStreamCallback();
    void StartAcquisition();
    void StartPolledDrive(int i, int c0, int n, const unsigned short* map);
    void AddPolledSamples(int a, int i, int first, int end);
    void ResetChannels();
    // The pause command: the acquisition goes on, the plot stops following the newest packet.
    void OnPause();
    // Appends the recorded page to the project's replay file; the page is written on the trend's
    // page writer, and the view hears the result (OnReplayPageWritten).
    void SaveReplayPage();
    // A command that reads, rewrites or moves the replay file while pages are still being written
    // to it is put off until the last of them is done, then runs. True when it was put off.
    bool PutOffWhilePagesAreWritten(void (CFormviewOsciView::*command)());
    // Replay pages queued and not yet written.
    int ReplayPagesPending() const { return m_nPageWritesPending; }
    // The channel count changed (a fault waveform assigned channels): the trend follows the set.
    void OnChannelsChanged();
    void InvalidateAxes();

    // The fault-waveform command's request has been queued for drive d (1-based position), so the
    // stream thread may assign channels of that drive from now on. Null: no upload.
    void BeginFaultUpload(CMachine* machine, int d);

    // The oscilloscope stream callback given to every drive's channel manager.
    static void OsciStreamCallback(void* user, std::uint32_t sender, std::uint16_t count, std::uint16_t extra,
                                   std::uint32_t header, tagEthernetOscilloBody* records);
    bool IsBodyInWindow(unsigned char d, int channel, int reg) const;
    bool AcceptStreamBody(unsigned char d, int channel, int reg);
    void DumpWrongPacket(std::uint32_t header, std::uint16_t count, const tagEthernetOscilloBody* records);

    CTrend& Trend() { return m_trend; }

    // --- the time axis (DlgTimeAxis.cpp) and the channel-set snapshot (OsciChannelSnapshot.cpp) ---

    // The time-axis command: the time axis dialog with the current time axis; OK applies its value.
    void OnTimeAxis();
    // Writes the snapshot of the channel set into the project's folder, so that the next start
    // shows the same channels; nothing while a file or a fault waveform is shown. A snapshot that
    // cannot be written is reported; false then.
    bool SaveChannelSet();
    // Shows the channels of the project's snapshot as an empty file page; a missing or damaged
    // snapshot leaves the oscilloscope without channels.
    void LoadChannelSet();

    // --- colours (DlgColorSet.cpp) ---
    // The colour settings handed to the trend (grid, text, frame and page) and the whole view
    // repainted.
    void ApplyColours();
    // The colour command: the colour dialog, modal.
    void OnColorSet();

    // --- the window: layout, painting, timers, mouse and keys (OsciPlotPaint.cpp) ---

    // Starts the three timers and gives every drive's manager the stream callback.
    void OnInitialUpdate();
    // Takes the stream callback from every drive's manager; once it returns none runs with this
    // view any more.
    void UnregisterStreamCallback();
    // The frame closes with its project, whose drives still exist: a running acquisition is ended
    // as the main window's close ends it (OnMainClose), then the callback is taken back, the
    // channel slots emptied, the trend and the channel set cleared, no drive keeps oscilloscope
    // channels, and neither a fault waveform nor a run is in force any more.
    void OnFrameClosing();
    // Repaints the plot (one pixel wider on the right) with its time axis and caption.
    void RedrawPlot();
    // What a redraw of the plot repaints: the plot and the band of its time labels and caption.
    QRect PlotPageRect() const;
    void ResetCursors();
    // The right-click undo without the mouse.
    void UndoZoomAndRedraw();
    void SyncBoxZoom();
    void OnPageEarlier();
    void OnPageLater();
    // The box zoom of a normalised box in client coordinates.
    void ApplyBoxZoom(const QRect& box);
    // The timer-0 period rule of a zoom and its undo, with the whole seconds shown.
    void ApplyZoomRedrawPeriod(int wholeSecondsShown);
    // The time axis the time-axis dialog chose: samples and time per screen, and the redraw
    // period when its whole seconds changed (200 ms up to 10 s, else 200 ms more than them).
    void ApplyTimeAxis(float seconds);
    // A tick of one of the three timers.
    void OnTimerTick(int timer);
    int RedrawPeriod() const { return m_nRedrawPeriod; }
    // Full paints of the plot page so far (tests and benchmarks).
    int FullPaints() const { return m_nFullPaints; }
    // The view's own command states; false for a command it has no rule for.
    bool OnUpdateCommand(int id, CCmdUI& ui) const;
    // The values under the pointer as the hover found them (also the plot's tool tip).
    const QString& HoverText() const { return m_strHover; }
    int StallTicks() const { return m_nStallTicks; }

    // --- printing (OsciPrint.cpp) ---

    // The top of the legend on the page m_rcPrint, in its units.
    int GetLegendTop() const;
    // The page's line height: the view font's cell with its internal leading.
    int LegendLineHeight() const;
    // The view's font sized in pixels of 1/96 inch, the font of the page's legend.
    QFont PageFont() const;
    // Pages drawn so far by printing and preview (tests).
    int PagesDrawn() const { return m_nPagesDrawn; }
    // The page drawn onto a painter whose units are 1/96 inch, page the page's drawing rectangle;
    // the screen plot keeps its geometry. printing: the view's own printing, which sets the
    // trend's printing flag and draws nothing while an acquisition runs.
    void DrawPage(QPainter* dc, const QRect& page, bool printing);
    // The landscape printer set-up of the program's printer defaults.
    void PreparePrinter(QPrinter& printer) const;
    // Prints one page to the printer (its set-up as given).
    void PrintPage(QPrinter& printer);
    // The print command: the print dialog, then the page; refused while running.
    void OnPrintCommand();
    // The end of printing or preview: the trend's printing flag cleared.
    void OnEndPrinting();

    // --- records, trend and SD-card files, saving (OsciFileCommands.cpp) ---

    // Record stepping through the current trend file: a modified page is written back into its
    // record first.
    void OnNextRecord();
    void OnPreviousRecord();
    // The open commands: the file chosen, unsaved live data saved when the user wants it, then
    // the file's first record shown.
    void OnOpenTrendFile();
    void OnOpenSdCardFile();
    // The list bar's save: every stored sample as a new trend file (.osc), or the samples on the
    // screen as comma-separated text (.csv). False when nothing was saved (the dialog cancelled, a
    // wrong file type, a failed write) while there was something to save.
    bool OnSaveAs();
    // The view's own save: a shown record written back into its file; live data copied from the
    // current trend file to a file of the user's choice.
    void OnSaveShownPage();
    // The view's own bindings of the record, open and save commands; false for another id.
    bool OnFileCommand(int id);
    // Record m_nRecord of a file read into the oscilloscope (with the file check unless
    // m_bRecordReader is set); false when it could not be read (m_nReadError holds a check's code).
    bool ShowTrendRecord(const QString& path);
    // An SD-card data file read into the oscilloscope; false when it could not be read.
    bool ShowSdCardRecord(const QString& path);
    // The file's first record shown, its records counted, and it becomes the current trend file.
    bool LoadTrendFile(const QString& path);
    bool LoadSdCardFile(const QString& path);
    // Moves a trend file: an empty target deletes the source; otherwise the target is replaced by
    // a copy of the source, which is deleted only when the copy succeeded. False when the source
    // stays where it was.
    static bool MoveTrendFile(const QString& source, const QString& target);
    // The folder the file dialogs start in: the one used last while it exists, else "Trend" in
    // the project folder.
    QString FileDialogFolder() const;

    int m_nReadError = 0;    // code of the last failed trend-file check, 0 when none
    int m_bRecordReader = 0; // the next trend-file read skips the file check

    QRect m_rcPlot;
    QRect m_rcPrint;
    int m_bBoxZoom = 1;
    int m_bDragCursor = 0;
    int m_bKeyMove = 0;
    int m_bSelecting = 0;
    QPoint m_ptPress;
    QPoint m_ptBox[2];
    QPoint m_ptBoxDrawn[2];
    int m_bValuesUnderPointer = 0;
    int m_nBodyCountSeen = 0;

    // --- the view's members that acquisition reads and writes ---
    std::atomic<int> m_bRunning{0};
    int m_bPaused = 0;
    int m_bPageWriteBack = 1;
    int m_nSavedEthTimeOut = 0;
    int m_nSavedEthRetry = 0;
    int m_nPacketPeriod = OSCI_PACKET_PERIOD;
    float m_fTimeAxis = 10.0f;
    std::atomic<int> m_bUnsaved{0};
    std::atomic<int> m_bFileShown{1};
    int m_nRecord = 1;
    int m_nRecordCount = 0;
    QString m_strTrendFile;
    CFormviewOsciListBar* m_pListBar = nullptr;
    std::atomic<int> m_nBodyCount{0};
    int m_bPollBusy = 0;

    // The polling tables of one drive (by its position in the project).
    struct tagPollDrive {
        std::array<unsigned short, kPollPositions> anChannel{}; // channel index + 1 per position, 0 none
        std::uint32_t dwStart = 0;                              // ms since midnight of the first value
        std::array<unsigned short, kPollPositions> asLast{};    // value at the end of the last packets
        int nPacket = 0;                                        // 32-ms periods since the first value
    };
    // The drive's tables, grown with the drive list.
    tagPollDrive& PollDrive(int i);
    int PollDriveCount() const { return static_cast<int>(m_poll.size()); }

    // Ends the acquisition (once per run); restores the UDP link when no drive samples any more.
    void EndAcquisition(bool restoreEth);
    // Replay records written since the view was made (tests).
    int ReplayRecordsWritten() const { return m_nReplayWrites; }

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    struct tagDriveAcq {
        std::map<int, int> failures; // register -> error answers in a row
        bool left = false;           // refused; reported and left out of this run
    };

    void StartSequence();
    bool AnySampling() const;
    // Queues the write of 0 to the register; a write that cannot be queued leaves the drive out.
    bool WriteRegister(CMachine* machine, int reg);
    void WriteChannelMap(CMachine* machine);
    // An error answer (or a write that could not be queued): repeat the write unless the drive
    // has refused it often enough, then leave the drive out and report it once.
    void RepeatOrLeaveOut(CMachine* machine, int reg, bool isMap);
    void LeaveOut(CMachine* machine, int reg);
    void QueueAnswerReads(CMachine* machine);
    void DropEthOverrideWhenIdle();
    void PostMessageText(const QString& text);
    int PositionOf(const CMachine* machine) const;

    CTrend m_trend;
    std::vector<tagPollDrive> m_poll;
    std::map<std::uint64_t, tagDriveAcq> m_acq; // by drive serial, for the current run
    bool m_bEthRaised = false;
    int m_nReplayWrites = 0;
    // The replay pages being written, the last page saved (counted) and the commands put off
    // until the pages are in the file.
    void OnReplayPageWritten(const QString& path, int record, std::uint64_t page, int result);
    int m_nPageWritesPending = 0;
    std::uint64_t m_nShownPage = 0;
    std::vector<void (CFormviewOsciView::*)()> m_putOff;

    // The fault-waveform upload's drive, as the command saw it; read by the stream thread under
    // the trend lock.
    CMachine* m_pFaultMachine = nullptr;
    int m_nFaultDrive = 0;
    QString m_strFaultFolder;    // the project folder, for the bad-packet dump
    unsigned m_nWindowFirst = 0; // the registers the drive's records may carry
    long long m_nWindowLast = -1;

    // The window (OsciPlotPaint.cpp).
    void PaintBackBuffer();
    void SetRedrawPeriod(int period);
    void UpdateHover(QPoint p);
    QPoint ClampToPlot(QPoint p) const;
    int m_nTimerId[3] = {0, 0, 0};
    int m_nRedrawPeriod = OSCI_TIMER_PERIOD;
    int m_nStallTicks = 0;
    int m_nFaultLockTicks = 0;
    bool m_bConfined = false;
    bool m_bCallbackDropped = false;
    // The plot page as last drawn in full; cursors and the zoom box go over a copy of it.
    QImage m_back;
    QImage m_frame;
    bool m_bBackDirty = true;
    int m_nFullPaints = 0;
    int m_nPagesDrawn = 0;
    QString m_strHover;
};
