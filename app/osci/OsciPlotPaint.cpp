// The plot view as a window: its layout, its painting into a back buffer with the cursors and the
// zoom box drawn over a copy of it, its three timers with the stall watchdog, the mouse and the
// arrow keys, quarter-screen paging and the states of its own commands.
#include "CmdUi.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "Machine.h"
#include "MachineManager.h"
#include "SoftSettings.h"
#include "TrendDraw.h"

#include <CommuManage.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Red, green and blue are equal, so the grey comes out the same whichever byte order the colour is
// read in.
constexpr COLORREF kBoxColour = 0x787878;

// The right and bottom edges as the page counts them (exclusive).
int Right(const QRect& r) { return r.x() + r.width(); }
// QRect's own bottom() is one less than this: y 31 and height 543 give 574 here and 573 there.
int Bottom(const QRect& r) { return r.y() + r.height(); }

// Left and top belong to the rectangle, right and bottom do not, so an empty rectangle contains no
// point.
bool Contains(const tagTrendRect& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

QRect ToQRect(const tagTrendRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Serial and Modbus-TCP drives are polled; both keep polled packet numbers.
bool IsPolled(int link) { return link == COMM_TYPE_SERIAL || link == COMM_TYPE_MODBUS_TCP; }

} // namespace

// Leaves a tenth of the width free on either side, 31 pixels above and 26 below. A client of 1000
// by 600 at the origin gives left 100, right 900, top 31 and bottom 574, a plot of 800 by 543. A
// client 57 pixels high or less gives no positive height, and paintEvent then draws nothing.
QRect OsciPlotRectOf(const QRect& client)
{
    const int w = client.width();
    const int left = client.x() + static_cast<int>(w * 0.1);
    const int right = client.x() + static_cast<int>(w * 0.9);
    const int top = client.y() + 31;
    const int bottom = Bottom(client) - 26;
    return QRect(left, top, right - left, bottom - top);
}

// Either condition puts the right edge at OSCI_PAGE_MAX_WIDTH, so a page that starts at x 20 ends
// up 20 narrower than the limit.
QRect OsciClampedPageRect(const QRect& page, int screenWidth)
{
    QRect r = page;
    if (page.width() >= OSCI_PAGE_MAX_WIDTH || screenWidth > OSCI_PAGE_MAX_WIDTH)
        r.setWidth(OSCI_PAGE_MAX_WIDTH - page.x());
    return r;
}

// The result counts from the page's own top left corner, which is why page.y() is taken off
// legendTop. A page 800 wide at y 0 with its legend at 426 gives left 80, top 31, width 640 and
// height 369.
QRect OsciPagePlotRect(const QRect& page, int legendTop)
{
    const int w = page.width();
    const int left = static_cast<int>(w * 0.1);
    const int right = static_cast<int>(w * 0.9);
    const int bottom = legendTop - page.y() - 26;
    return QRect(left, 31, right - left, bottom - 31);
}

// Returns 0 when the whole seconds shown equal those of the axis, which tells the caller to leave
// the timer alone. Otherwise the seconds are added to the period as milliseconds: 5 shown on a 10
// second axis gives OSCI_TIMER_PERIOD + 5, while 1 or 0 shown gives the plain period.
int OsciZoomRedrawPeriod(int wholeSecondsShown, int wholeSecondsAxis)
{
    if (wholeSecondsShown == wholeSecondsAxis)
        return 0;
    return wholeSecondsShown > 1 ? wholeSecondsShown + OSCI_TIMER_PERIOD : OSCI_TIMER_PERIOD;
}

// Accepts a drag in any direction: press (50, 80) and release (20, 30) give x 20, y 30, width 30,
// height 50. A drag without width or without height returns false and leaves *box untouched.
bool OsciNormalisedBox(QPoint press, QPoint release, QRect* box)
{
    if (release.x() == press.x() || release.y() == press.y())
        return false;
    const int left = std::min(press.x(), release.x());
    const int right = std::max(press.x(), release.x());
    const int top = std::min(press.y(), release.y());
    const int bottom = std::max(press.y(), release.y());
    *box = QRect(left, top, right - left, bottom - top);
    return true;
}

// --- life ---------------------------------------------------------------------------------------

void CFormviewOsciView::OnInitialUpdate()
{
    SetActiveOsciView(this);
    // The arrow keys reach keyPressEvent only while the view has the focus, which it can now take
    // by click or by Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and the values under the
    // pointer would never be looked up.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A slot that already holds an id is skipped, so a second call does not start a second set of
    // timers. All three begin with the same period; SetRedrawPeriod later changes only the redraw
    // timer.
    for (int t = 0; t < 3; ++t)
        if (m_nTimerId[t] == 0)
            m_nTimerId[t] = startTimer(OSCI_TIMER_PERIOD, Qt::PreciseTimer);
    m_nRedrawPeriod = OSCI_TIMER_PERIOD;
    ApplyColours();
    RegisterStreamCallback();
}

// Raises the dropped flag first, then clears the callback on each drive that has a communication
// manager.
void CFormviewOsciView::UnregisterStreamCallback()
{
    m_bCallbackDropped = true;
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i)
        if (CCommuManage* manager = list->GetMachine(i)->GetCommuManage())
            manager->UserSetOscilloCallBack(nullptr, nullptr);
}

void CFormviewOsciView::OnFrameClosing()
{
    // A run ends as it does when the main window closes: its samples put in order, the record
    // file flushed and the page kept in the replay file, and the channel set's snapshot saved,
    // all before the channels and the trend are cleared.
    if (m_bRunning.load())
        OnMainClose();
    // The callbacks go before the clearing, so that the drives are no longer set to deliver into
    // channels that are being emptied.
    UnregisterStreamCallback();
    m_trend.ClearAll();
    {
        // The slots, the channel set and the trend's channel count change under one hold of the
        // trend's lock, so a thread that takes the same lock sees them all old or all reset.
        std::lock_guard<std::recursive_mutex> guard(m_trend.GetLock());
        for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
            GetOsciChannelSlots()[s] = {};
        GetOsciChannelSet()->ResetAll();
        m_trend.SetChannelCount(0);
    }
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i)
        list->GetMachine(i)->osciChannelCount = 0;
    SetOsciFaultWaveMode(false);
    SetOsciRunning(false);
}

// These colours are drawn into the back buffer, so it must be marked dirty or a cursor-only paint
// would go on showing the old ones. The plot's ground colour is not handed over here:
// PaintBackBuffer reads it at each full paint.
void CFormviewOsciView::ApplyColours()
{
    m_trend.SetGridColor(GetOsciColor5());
    m_trend.SetTextColor(GetOsciColor3());
    m_trend.SetFrameColor(GetOsciColor4());
    m_trend.SetPageColor(GetOsciColor2());
    m_bBackDirty = true;
    update();
}

// --- layout and painting ------------------------------------------------------------------------

void CFormviewOsciView::resizeEvent(QResizeEvent* event)
{
    const QRect client = rect();
    m_rcPlot = OsciPlotRectOf(client);
    // The trend keeps its own copy of the geometry, with exclusive right and bottom edges. It must
    // be set together with m_rcPlot, because the mouse code measures against both.
    m_trend.SetPlotRect(m_rcPlot.x(), m_rcPlot.y(), Right(m_rcPlot), Bottom(m_rcPlot), client.x(), client.y(),
                        Right(client), Bottom(client));
    m_bBackDirty = true;
    update();
    QWidget::resizeEvent(event);
}

void CFormviewOsciView::PaintBackBuffer()
{
    if (m_back.size() != size())
        m_back = QImage(size(), QImage::Format_RGB32);
    const QColor page = TrendColor(GetOsciColor2());
    m_back.fill(page);
    QPainter dc(&m_back);
    dc.setBackground(page);
    dc.setBackgroundMode(Qt::OpaqueMode);
    // Axes and frame come first; the fill then covers whatever they left inside the plot, and grid
    // and curves go on top. With the fill later it would wipe out the curves.
    m_trend.DrawTimeAxis(&dc, 1);
    m_trend.DrawFrame(&dc, 1);
    m_trend.DrawValueAxes(&dc, 1);
    dc.fillRect(QRect(m_rcPlot.x(), m_rcPlot.y(), m_rcPlot.width() + 1, m_rcPlot.height() + 2),
                TrendColor(GetOsciColor1()));
    m_trend.DrawGrid(&dc);
    m_trend.DrawCurves(&dc);
    m_bBackDirty = false;
    ++m_nFullPaints;
}

void CFormviewOsciView::paintEvent(QPaintEvent*)
{
    // A file being read or drives being deleted leave the rings and channels half made.
    if (IsOsciFileLoading() || IsDeletingDrives())
        return;
    // Returning here leaves m_bBackDirty as it was, so a pending full redraw is still done once
    // the plot has a size.
    if (m_rcPlot.width() <= 0 || m_rcPlot.height() <= 0)
        return;
    // The box is held back while the pointer rests on curve values, as found by the last
    // UpdateHover.
    const bool box = m_bBoxZoom && m_bSelecting && !m_bValuesUnderPointer;
    const bool overlayOnly = m_bDragCursor || m_bKeyMove || box;
    // The back buffer is reused only when nothing but cursors or box has moved. A paint for any
    // other cause, such as the window being uncovered, draws the plot again in full.
    if (m_bBackDirty || m_back.size() != size() || !overlayOnly)
        PaintBackBuffer();
    const bool cursorsOnly = m_bDragCursor || m_bKeyMove;
    // One key press excuses one paint from the full redraw. The flag was read into cursorsOnly
    // just above, because the read-outs still depend on it at the end.
    m_bKeyMove = 0;

    // The cursors and the box go over a copy, so the plot below them needs no redrawing. The copy
    // is an image of its own, overwritten in place, so that no painter ever detaches a shared one.
    if (m_frame.size() != m_back.size() || m_frame.format() != m_back.format())
        m_frame = QImage(m_back.size(), m_back.format());
    // A single block copy is right only because both images have the same size and format, and so
    // the same bytes per line.
    std::memcpy(m_frame.bits(), m_back.constBits(), static_cast<size_t>(m_back.sizeInBytes()));
    QImage& frame = m_frame;
    {
        QPainter dc(&frame);
        dc.setBackground(TrendColor(GetOsciColor2()));
        m_trend.DrawCursors(&dc, 1);
        if (box) {
            m_ptBoxDrawn[0] = m_ptBox[0];
            m_ptBoxDrawn[1] = m_ptBox[1];
            QPen pen(TrendColor(kBoxColour));
            pen.setStyle(Qt::DashLine);
            pen.setCosmetic(true);
            dc.setPen(pen);
            // Two lines leave each of the opposite corners and meet at the other two. With p (10,
            // 10) and q (50, 40) they meet at (10, 40) and (50, 10), whichever way the box was
            // dragged.
            const QPoint p = m_ptBoxDrawn[0];
            const QPoint q = m_ptBoxDrawn[1];
            const QLine lines[] = {{p, QPoint(p.x(), q.y())},
                                   {p, QPoint(q.x(), p.y())},
                                   {q, QPoint(p.x(), q.y())},
                                   {q, QPoint(q.x(), p.y())}};
            dc.drawLines(lines, 4);
        }
    }
    // The painter on the frame image ended with its block, so the picture is complete before it
    // goes to the window.
    QPainter window(this);
    window.drawImage(0, 0, frame);
    // The read-outs follow the cursors here, so they change with the drag or key step and not at
    // the next timer tick.
    if (cursorsOnly && !m_trend.IsLoadingModelData() && m_pListBar)
        m_pListBar->UpdateReadouts();
}

QRect CFormviewOsciView::PlotPageRect() const
{
    // The time labels below the plot and the caption above it change with every redraw: the
    // caption 29 pixels above the plot, the labels down to 24 below it and up to 40 right of it.
    const QRect band(0, m_rcPlot.y() - 29, width(), m_rcPlot.height() + 29 + 25);
    return band.united(m_rcPlot.adjusted(0, 0, 1, 0)).intersected(rect());
}

// The update alone is not enough: during a cursor drag or a box selection paintEvent would reuse
// the old back buffer unless it is marked dirty.
void CFormviewOsciView::RedrawPlot()
{
    m_bBackDirty = true;
    update(PlotPageRect());
}

void CFormviewOsciView::ResetCursors()
{
    m_trend.SetCursorSelection(1, 0);
    // Cursor A's offset counts from the left edge and B's from the right, so two zeros put the
    // cursors at opposite ends of the plot.
    m_trend.SetCursorOffsets(0, 0, 1);
    update(ToQRect(m_trend.GetCursorAHandleRect()));
    update();
}

// --- timers -------------------------------------------------------------------------------------

void CFormviewOsciView::timerEvent(QTimerEvent* event)
{
    // The index in m_nTimerId is the timer's role, so the search turns Qt's id into one of the
    // OSCI_TIMER values.
    for (int t = 0; t < 3; ++t)
        if (event->timerId() == m_nTimerId[t]) {
            OnTimerTick(t);
            return;
        }
    QWidget::timerEvent(event);
}

void CFormviewOsciView::OnTimerTick(int timer)
{
    if (IsDeletingDrives())
        return;
    CMachineManager* list = GetMachineManager();
    const COsciChannelSet* set = GetOsciChannelSet();
    if (m_bRunning.load()) {
        if (timer == OSCI_TIMER_REDRAW) {
            // The time labels follow the clock while acquiring: they are repainted with the plot.
            m_bBackDirty = true;
            update(PlotPageRect());
        } else if (timer == OSCI_TIMER_READOUT) {
            if (!m_trend.IsLoadingModelData() && m_pListBar)
                m_pListBar->UpdateReadouts();
        } else if (timer == OSCI_TIMER_WATCH) {
            // A polled drive that lost its link, or that no longer samples, starts its packets
            // again from 0 when its values come back.
            const int count = list->GetMachineCount();
            // Marks are collected over all channels first, so a drive that feeds several channels
            // is dealt with once. Drive numbers in the channels start at 1, indexes here at 0.
            std::vector<char> marked(static_cast<size_t>(count), 0);
            for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
                const tagOsciChannel& c = set->aChannel[k];
                if (!c.bUsed || c.nDrive < 1 || c.nDrive > count)
                    continue;
                CMachine* m = list->GetMachine(c.nDrive - 1);
                if (m->GetConnState() == MACHINE_STATE_CONNECTED) {
                    if (IsPolled(m->GetCommType()))
                        marked[static_cast<size_t>(c.nDrive - 1)] = 1;
                } else {
                    PollDrive(c.nDrive - 1).nPacket = 0;
                }
            }
            for (int i = 0; i < count; ++i)
                if (marked[static_cast<size_t>(i)] && !list->GetMachine(i)->osciActive)
                    PollDrive(i).nPacket = 0;
        }
    } else if (timer == OSCI_TIMER_READOUT) {
        // With no run going, the read-outs are refreshed only for a file or a fault waveform that
        // has channels.
        if (set->nChannelCount > 0 && (IsOsciFileView() || IsOsciFaultWaveMode()) && !m_trend.IsLoadingModelData() &&
            m_pListBar)
            m_pListBar->UpdateReadouts();
    }

    // This stands before the return for the other timers, so whichever timer ticks first serves
    // the request, and clearing the flag keeps it to one repaint.
    if (IsOsciAxisRedraw()) {
        m_bBackDirty = true;
        update(ToQRect(m_trend.GetLeftAxisRect()));
        update(ToQRect(m_trend.GetRightAxisRect()));
        SetOsciAxisRedraw(false);
    }

    if (timer != OSCI_TIMER_WATCH)
        return;
    // The fault-waveform and delete commands stay locked for a few ticks after they were given.
    if (m_pListBar && m_pListBar->m_bFaultWaveAsked) {
        // The count is raised before the test, so the lock goes on the sixth watch tick.
        if (++m_nFaultLockTicks > 5) {
            m_nFaultLockTicks = 0;
            m_pListBar->m_bFaultWaveAsked = 0;
        }
    }
    if (m_pListBar)
        m_pListBar->OnDeleteLockTick();
    // A run that no body has reached for OSCI_STALL_TICKS ticks is stopped.
    if (m_bRunning.load()) {
        // The counter is compared with its value at the previous watch tick. Any difference counts
        // as life and sets the stall count back to 0, so only unbroken silence stops the run.
        const int bodies = m_nBodyCount.load();
        if (bodies == m_nBodyCountSeen) {
            if (++m_nStallTicks >= OSCI_STALL_TICKS) {
                m_nStallTicks = 0;
                StopAcquisition();
            }
        } else {
            m_nStallTicks = 0;
            m_nBodyCountSeen = bodies;
        }
    }
    // Keeps the counter small. The value seen last is not reset with it, so the next tick finds a
    // difference and starts the stall count afresh.
    if (m_nBodyCount.load() > 10000)
        m_nBodyCount = 0;
}

void CFormviewOsciView::ApplyZoomRedrawPeriod(int wholeSecondsShown)
{
    const int period = OsciZoomRedrawPeriod(wholeSecondsShown, static_cast<int>(m_fTimeAxis));
    if (period == 0)
        return;
    SetRedrawPeriod(period);
}

// A running Qt timer of this kind cannot change its period, so it is killed and started again. The
// new id must be stored, or timerEvent would no longer recognise its ticks.
void CFormviewOsciView::SetRedrawPeriod(int period)
{
    m_nRedrawPeriod = period;
    if (m_nTimerId[OSCI_TIMER_REDRAW] != 0) {
        killTimer(m_nTimerId[OSCI_TIMER_REDRAW]);
        m_nTimerId[OSCI_TIMER_REDRAW] = startTimer(period, Qt::PreciseTimer);
    }
}

void CFormviewOsciView::ApplyTimeAxis(float seconds)
{
    const int before = static_cast<int>(m_fTimeAxis);
    m_fTimeAxis = seconds;
    // With 2 seconds and a packet period of 64 this gives 128000 / 64 = 2000 samples. The product
    // becomes an int before the division, so the axis must stay below about 33554 seconds, and the
    // packet period must not be 0.
    m_trend.SetSamplesPerScreen(static_cast<int>(1000.0 * m_fTimeAxis * 64.0) / m_nPacketPeriod);
    m_trend.SetTimePerScreen(m_fTimeAxis);
    // Only whole seconds are compared: going from 2.2 to 2.8 leaves the timer and the page's
    // modified mark alone. Above 10 seconds the period grows with the axis, so 20 seconds gives
    // 220 ms.
    if (static_cast<int>(m_fTimeAxis) != before) {
        SetRedrawPeriod(m_fTimeAxis <= 10.0f ? OSCI_TIMER_PERIOD : static_cast<int>(m_fTimeAxis + 200.0f));
        if (!IsOsciRunning())
            SetOsciPageModified(true);
    }
    m_bBackDirty = true;
    update(PlotPageRect());
}

// --- zoom ---------------------------------------------------------------------------------------

void CFormviewOsciView::ApplyBoxZoom(const QRect& box)
{
    ApplyZoomRedrawPeriod(static_cast<int>(m_trend.GetTimePerScreen()));
    InvalidateAxes();
    // The trend wants edges, not sizes. Right and Bottom add the size back and so return exactly
    // the corners the mouse gave.
    m_trend.ZoomToSelection(box.x(), box.y(), Right(box), Bottom(box));
    RedrawPlot();
}

void CFormviewOsciView::UndoZoomAndRedraw()
{
    if (!m_trend.GetZoomUndo())
        return;
    m_trend.UndoZoom();
    ApplyZoomRedrawPeriod(static_cast<int>(m_trend.GetTimePerScreen()));
    RedrawPlot();
    InvalidateAxes();
}

void CFormviewOsciView::SyncBoxZoom()
{
    if (!m_pListBar)
        return;
    m_pListBar->RenumberChannels();
    // The mouse and paint code read this copy, not the list bar's own switch.
    m_bBoxZoom = m_pListBar->m_bBoxZoomOn;
}

// --- mouse --------------------------------------------------------------------------------------

QPoint CFormviewOsciView::ClampToPlot(QPoint p) const
{
    // The right and bottom limits are included, so a plot at x 100 with width 800 allows 900.
    // std::clamp needs its lower limit not above the upper one, so the plot must not have a
    // negative size.
    return QPoint(std::clamp(p.x(), m_rcPlot.x(), Right(m_rcPlot)), std::clamp(p.y(), m_rcPlot.y(), Bottom(m_rcPlot)));
}

void CFormviewOsciView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        UndoZoomAndRedraw();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_ptPress = p;
    // The pointer stays with the plot until the button is released; what it points at is kept
    // inside the plot.
    grabMouse();
    m_bConfined = true;
    // Handle A is tested first and wins where the two overlap. The cursor picked here also becomes
    // the one the arrow keys move.
    if (Contains(m_trend.GetCursorAHandleRect(), p)) {
        m_bDragCursor = 1;
        m_trend.SetCursorSelection(1, 0);
        return;
    }
    if (Contains(m_trend.GetCursorBHandleRect(), p)) {
        m_bDragCursor = 1;
        m_trend.SetCursorSelection(0, 1);
        return;
    }
    m_bDragCursor = 0;
    if (m_bBoxZoom) {
        // A box can start only inside the plot. A press on the axes leaves m_bSelecting at 0, and
        // the drag that follows draws nothing.
        m_bSelecting = m_rcPlot.contains(p) && p.x() < Right(m_rcPlot) && p.y() < Bottom(m_rcPlot);
        if (m_bSelecting) {
            m_ptBoxDrawn[0] = m_ptBoxDrawn[1] = QPoint();
            m_ptBox[0] = m_ptBox[1] = p;
        }
    }
    QWidget::mousePressEvent(event);
}

void CFormviewOsciView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A box whose button went up unseen (the release went elsewhere) is dropped.
    if (m_bSelecting && !(event->buttons() & Qt::LeftButton)) {
        m_bSelecting = 0;
        RedrawPlot();
    }
    // The left button must be the only one down and no modifier key may be held; otherwise neither
    // cursor nor box follows the pointer.
    if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        const tagTrendRect plot = m_trend.GetPlotRect();
        if (m_bDragCursor) {
            // A cursor stays at its last place when the pointer leaves the plot sideways, whereas
            // a box corner is clamped to the edge.
            if (p.x() < plot.left || p.x() > plot.right)
                return;
            if (m_trend.IsCursorASelected()) {
                update(ToQRect(m_trend.GetCursorAHandleRect()));
                m_trend.SetCursorOffsets(p.x() - plot.left, m_trend.GetCursorBOffset(), 1);
            } else if (m_trend.IsCursorBSelected()) {
                update(ToQRect(m_trend.GetCursorBHandleRect()));
                // B is measured back from the exclusive right edge: with the edge at 900 and the
                // pointer at 850 the offset is 49.
                m_trend.SetCursorOffsets(m_trend.GetCursorAOffset(), plot.right - p.x() - 1, 1);
            }
            update();
            QWidget::mouseMoveEvent(event);
        } else if (m_bBoxZoom && m_bSelecting) {
            m_ptBox[1] = m_ptPress;
            m_ptBox[0] = ClampToPlot(p);
            // The extra column and row take in a box side that ClampToPlot has put on the right or
            // bottom edge.
            update(m_rcPlot.adjusted(0, 0, 1, 1));
        }
        return;
    }
    if (event->buttons() == Qt::NoButton && !m_bRunning.load())
        UpdateHover(p);
}

void CFormviewOsciView::UpdateHover(QPoint p)
{
    QString text;
    const COsciChannelSet* set = GetOsciChannelSet();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
        const tagOsciChannel& c = set->aChannel[i];
        if (!c.bUsed || !c.bShown)
            continue;
        const QString value = m_trend.FormatValueAtPoint(i, p.x(), p.y());
        // Both texts go in with one call, so a percent sign and digit inside a channel name are
        // not taken for a place to fill.
        if (!value.isEmpty())
            text += QStringLiteral("%1:%2\r\n").arg(m_trend.FormatChannelName(i), value);
    }
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    m_bValuesUnderPointer = !text.isEmpty();
    // The tool tip is set only when the text changes, not at each mouse move.
    if (text != m_strHover) {
        m_strHover = text;
        // The values under the pointer are the plot's tool tip.
        QString shown = text;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        setToolTip(shown);
    }
}

void CFormviewOsciView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint q = event->position().toPoint();
    // The grab is given up before any of the returns below, so no path through a left release
    // keeps the mouse captured.
    if (m_bConfined) {
        releaseMouse();
        m_bConfined = false;
    }
    if (m_bDragCursor) {
        m_bDragCursor = 0;
        return;
    }
    if (m_bSelecting) {
        m_bSelecting = 0;
        update(m_rcPlot.adjusted(0, 0, 1, 1)); // the box goes
        // A click without movement is no zoom, and neither is a drag during which box zoom was
        // switched off.
        if (q == m_ptPress || !m_bBoxZoom)
            return;
        QRect box;
        if (OsciNormalisedBox(m_ptPress, q, &box))
            ApplyBoxZoom(box);
    }
    QWidget::mouseReleaseEvent(event);
}

// --- keys ---------------------------------------------------------------------------------------

void CFormviewOsciView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    const tagTrendRect plot = m_trend.GetPlotRect();
    const int w = plot.right - plot.left;
    int a = m_trend.GetCursorAOffset();
    int b = m_trend.GetCursorBOffset();
    const int step = key == Qt::Key_Left ? -1 : 1;
    if (m_trend.IsCursorASelected())
        a += step;
    else if (m_trend.IsCursorBSelected())
        b -= step;
    else
        return;
    // Past either edge the key does nothing.
    if (a < 0 || a > w || b < 0 || b > w) {
        event->accept();
        return;
    }
    update(ToQRect(m_trend.GetCursorAHandleRect()));
    update(ToQRect(m_trend.GetCursorBHandleRect()));
    m_trend.SetCursorOffsets(a, b, 1);
    // Lets the next paint keep the back buffer, draw only the cursors anew and refresh the
    // read-outs.
    m_bKeyMove = 1;
    update();
    event->accept();
}

void CFormviewOsciView::keyReleaseEvent(QKeyEvent* event)
{
    // If the release arrives before the pending paint, that paint redraws the whole plot instead.
    m_bKeyMove = 0;
    QWidget::keyReleaseEvent(event);
}

// --- paging -------------------------------------------------------------------------------------

void CFormviewOsciView::OnPageEarlier()
{
    // With 1000 samples to a screen, a view at 2999 goes back to 2749.
    m_trend.SetViewPos(m_trend.GetViewPos() - m_trend.GetSamplesPerScreen() / 4);
    RedrawPlot();
}

void CFormviewOsciView::OnPageLater()
{
    const int v = m_trend.GetViewPos();
    const int quarter = m_trend.GetSamplesPerScreen() / 4;
    const int f = m_trend.GetFillCount();
    // With 3000 samples filled and a quarter of 250, a view at 2000 moves to 2250, while one at
    // 2900 has less than a quarter left and goes to the last sample, 2999.
    m_trend.SetViewPos(f - v >= quarter ? v + quarter : f - 1);
    RedrawPlot();
}

// --- command states -----------------------------------------------------------------------------

bool CFormviewOsciView::OnUpdateCommand(int id, CCmdUI& ui) const
{
    const bool running = m_bRunning.load() != 0;
    const int v = m_trend.GetViewPos();
    const int s = m_trend.GetSamplesPerScreen();
    const int f = m_trend.GetFillCount();
    switch (id) {
    case 32797: ui.Enable(OsciAnyChannelDriveConnected() && (m_bPaused || !running)); return true;
    case 32798: ui.Enable(running && !m_bPaused); return true;
    case 32799: ui.Enable(running); return true;
    case 32800: ui.Enable(!running && m_nRecord != 1); return true;
    // The view position is the index of a sample, so v + 1 counts the samples up to it. With s at
    // 1000, 999 is still the first full screen and disables the command; 1000 enables it.
    case 32801: ui.Enable(!running && s != 0 && v + 1 > s); return true;
    case 32802: ui.Enable(!running && v + 1 < f); return true;
    case 32803: ui.Enable(!running && m_nRecord < m_nRecordCount); return true;
    case 32804: ui.SetCheck(m_bBoxZoom != 0); return true;
    case 32844:
    case 32906:
    case 32907: ui.Enable(!running); return true;
    case 32811: {
        bool connected = false;
        CMachineManager* list = GetMachineManager();
        // Any connected drive will do here, with or without a channel, unlike
        // OsciAnyChannelDriveConnected. The loop ends at the first one found.
        for (int i = 0; i < list->GetMachineCount() && !connected; ++i)
            connected = list->GetMachine(i)->GetConnState() == MACHINE_STATE_CONNECTED;
        ui.Enable(!running && connected);
        return true;
    }
    default: return false;
    }
}

bool OsciAnyChannelDriveConnected()
{
    const COsciChannelSet* set = GetOsciChannelSet();
    // Without channels the answer is no, and the drives are not asked.
    if (set->nChannelCount <= 0)
        return false;
    CMachineManager* list = GetMachineManager();
    const int count = list->GetMachineCount();
    for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
        const tagOsciChannel& c = set->aChannel[k];
        // A channel whose drive number lies outside the project counts as one without a drive.
        if (c.bUsed && c.nDrive >= 1 && c.nDrive <= count &&
            list->GetMachine(c.nDrive - 1)->GetConnState() == MACHINE_STATE_CONNECTED)
            return true;
    }
    return false;
}
