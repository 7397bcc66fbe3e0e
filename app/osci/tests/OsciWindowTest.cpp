// The oscilloscope window: the frame in the main window's document area, the plot view's layout,
// painting, timers, mouse and keys, quarter-screen paging, the toolbar's rules, and the printed
// page with its preview, on the offscreen platform with real widgets and QTest input.
#include "AcqTestSupport.h"
#include "CmdUi.h"
#include "DlgPrintPre.h"
#include "FormViewFrameOsci.h"
#include "MFCToolBarToolTip.h"
#include "OsciTestViews.h"
#include "ReportCtrl.h"
#include "ShellViews.h"
#include "SoftSettings.h"
#include "TrendDraw.h"
#include "TrendTestSupport.h"
#include "support/QtDialogTestSupport.h"

#include <QAction>
#include <QHeaderView>
#include <QMdiArea>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace acqtest;

namespace {

// --- geometry ---------------------------------------------------------------------------------

struct PlotRectCase {
    int width;
    int height;
    QRect plot; // left, top, width, height
};

// Both margins come from integer divisions of the width. At 600 that is 60 on either side, leaving
// 480, and the height is 400 less 31 less 26, or 343.
TEST(OsciGeometry, ThePlotLeavesATenthOfTheWidthOnEachSide31PixelsAboveAnd26Below)
{
    // The second size does not divide evenly, so it pins the rounding: 1017 / 10 gives a left edge
    // of 101, the right edge is 915, nine tenths rounded down, and the plot is 814 wide with a
    // right margin of 102.
    const PlotRectCase cases[] = {
        {600, 400, QRect(60, 31, 480, 343)},
        {1017, 555, QRect(101, 31, 915 - 101, 529 - 31)},
    };
    for (const PlotRectCase& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(c.plot, OsciPlotRectOf(QRect(0, 0, c.width, c.height)));
    }
}

TEST(OsciGeometry, APageIsDrawnAtMost1090UnitsWide)
{
    struct Case {
        int pageWidth;
        int screenWidth;
        int drawnWidth;
    };
    // The limit is tested one unit to either side. The last two rows turn on the screen width: a
    // screen wider than 1090 gives 1090 units even for a page of 1000, while a screen of exactly
    // 1090 leaves that page at its own width.
    const Case cases[] = {
        {2000, 800, 1090}, {1090, 800, 1090}, {1089, 800, 1089}, {1000, 1091, 1090}, {1000, 1090, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageWidth);
        EXPECT_EQ(c.drawnWidth, OsciClampedPageRect(QRect(0, 0, c.pageWidth, 700), c.screenWidth).width());
    }
    // A page 2000 units wide plots from 109 to 981, 31 units from the top, 26 above the legend.
    const QRect plot = OsciPagePlotRect(OsciClampedPageRect(QRect(0, 0, 2000, 700), 800), 600);
    // The margins are taken from the clamped width and not from the 2000 units of the page: a
    // tenth of 1090 is 109, and 1090 less 109 is 981. The second argument is the legend's top,
    // from which the lower margin is counted.
    EXPECT_EQ(109, plot.x());
    EXPECT_EQ(981, plot.x() + plot.width());
    EXPECT_EQ(31, plot.y());
    EXPECT_EQ(600 - 26, plot.y() + plot.height());
}

TEST(OsciGeometry, TheRedrawPeriodFollowsTheWholeSecondsShownWhenTheyDifferFromTheAxis)
{
    struct Case {
        int shown;
        int axis;
        int period; // 0: unchanged
    };
    // The period is 200 plus the whole seconds shown, so 5 gives 205 and 30 gives 230. One second
    // or less adds nothing, hence 200 and not 201 for the third row. Equal values give 0, which
    // tells the caller to keep the period it has.
    const Case cases[] = {{10, 10, 0}, {5, 10, 205}, {1, 10, 200}, {0, 10, 200}, {30, 10, 230}, {10, 30, 210}};
    for (const Case& c : cases)
        EXPECT_EQ(c.period, OsciZoomRedrawPeriod(c.shown, c.axis)) << c.shown << " " << c.axis;
}

TEST(OsciGeometry, AZoomBoxIsNormalisedInEveryDirectionAndNeedsTwoRowsAndColumns)
{
    const QPoint press(200, 200);
    struct Case {
        QPoint release;
        bool box;
    };
    // The first four releases lie in the four quadrants around the press point. The others share
    // its row, its column or both, and must be turned down.
    const Case cases[] = {{{300, 100}, true},  {{100, 100}, true},  {{300, 300}, true}, {{100, 300}, true},
                          {{200, 300}, false}, {{300, 200}, false}, {{200, 200}, false}};
    for (const Case& c : cases) {
        QRect box;
        // The box is read just for the accepted cases. Press and release lie 100 pixels apart both
        // ways and the size must be 100 by 100, so one of the two end pixels is left out. The
        // position differs from quadrant to quadrant, which is why the size alone is compared.
        ASSERT_EQ(c.box, OsciNormalisedBox(press, c.release, &box)) << c.release.x() << "," << c.release.y();
        if (c.box) {
            EXPECT_EQ(QRect(100, 100, 100, 100).size(), box.size());
        }
    }
}

TEST(OsciGeometry, FullScreenGivesThePlotFourSeventhsAndTheListThreeSevenths)
{
    int plot = 0;
    int list = 0;
    // The rows are shares of the full height: 700 * 4 / 7 is 400, and the remaining 300 go to the
    // list.
    CFormViewFrameOsci::FullScreenRows(700, &plot, &list);
    EXPECT_EQ(400, plot);
    EXPECT_EQ(300, list);
}

// --- the plot view on an offline drive ------------------------------------------------------------

class PlotView : public AcqTest {
protected:
    // The size of 600 by 400 is what the numbers in the derived tests rest on: it gives a plot
    // from 60 to 540 across and from 31 to 374 down. The wait for exposure comes before any input
    // or painting, as a window not yet exposed need not paint.
    void SetUp() override
    {
        AcqTest::SetUp();
        Open({UdpRecord("KV300", "1.00", "K", "127.0.0.9", 9)});
        view->resize(600, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        channel = AddShownChannel(0);
    }

    // A channel as the channel dialog makes it, shown in the plot.
    int AddShownChannel(int row)
    {
        const int k = AddChannel(0, row);
        // The index AddChannel returns is the channel's slot in the shared channel set, the same
        // number that Feed puts into a packet's wChannel.
        GetOsciChannelSet()->aChannel[k].bShown = 1;
        return k;
    }

    // Packets 0 .. count - 1 of every used channel, each packet a ramp across the channel's whole
    // range, the view following them.
    void Feed(int count)
    {
        // Works on the trend directly, without a drive or the view's own run: the trend is told
        // that the drive is connected and running, gets the packets, and is set back to stopped at
        // the end. The view's m_bRunning is left alone, so a test that needs a running view sets
        // that flag itself.
        CTrend& trend = view->Trend();
        trend.SetDriveConnState(1, MACHINE_STATE_CONNECTED);
        trend.SetRunState(1, 0);
        const COsciChannelSet* set = GetOsciChannelSet();
        // One body serves all the packets. The channel number and all samples are overwritten for
        // each of them, and whatever other fields it has stay zero.
        tagEthernetOscilloBody body{};
        for (int n = 0; n < count; ++n) {
            for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k) {
                const tagOsciChannel& c = set->aChannel[k];
                if (!c.bUsed)
                    continue;
                body.wChannel = static_cast<std::uint16_t>(k);
                // A range may be given with its ends swapped, so the lower end is looked up. The
                // 64-bit type keeps the product in the ramp below from overflowing. The ramp
                // starts at low for j = 0 and reaches high exactly at the last sample. The cast to
                // 16 bits wraps negative values, so -100 is sent as 65436.
                const long long low = std::min(c.nRangeMin, c.nRangeMax);
                const long long high = std::max(c.nRangeMin, c.nRangeMax);
                for (int j = 0; j < OSCI_PACKET_SAMPLES; ++j)
                    body.wSample[j] = static_cast<std::uint16_t>(low + (high - low) * j / (OSCI_PACKET_SAMPLES - 1));
                // The packet number is the outer loop's, so all used channels have packet n before
                // any of them gets packet n + 1.
                trend.AddPacket(static_cast<std::uint32_t>(n), &body);
            }
        }
        trend.SetRunState(0, 0);
    }

    // The trend's copy of the plot rectangle, with right and bottom exclusive: 60 + 480 gives 540.
    // The view keeps its own in m_rcPlot as a QRect, whose right() and bottom() are one less than
    // these, so the two must not be mixed in pixel arithmetic.
    tagTrendRect Plot() const { return view->Trend().GetPlotRect(); }
    bool Enabled(int id) const
    {
        // A fresh CCmdUI is made for each question, so no state is carried over from an earlier
        // one. An id the view does not handle fails the test here instead of passing for a
        // disabled command.
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCommand(id, ui));
        return ui.IsEnabled();
    }

    int channel = 0;
};

TEST_F(PlotView, TheLayoutGivesTheTrendThePlotAndTheClientArea)
{
    EXPECT_EQ(QRect(60, 31, 480, 343), view->m_rcPlot);
    EXPECT_EQ(60, Plot().left);
    EXPECT_EQ(540, Plot().right);
    view->resize(1017, 555);
    // Lets pending layout and resize events run before the rectangles are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(QRect(101, 31, 814, 498), view->m_rcPlot);
    // The outer rectangle is the whole client area, 1017 wide, and not just the plot, so the trend
    // also knows the space around the plot.
    EXPECT_EQ(1017, view->Trend().GetOuterRect().right);
}

TEST_F(PlotView, TheRedrawTimerRepaintsThePlotWhileRunningAndCursorMovesPaintOverTheLastPage)
{
    // Draws a complete page first, since the cursor-only paint below needs one to paint over. The
    // count taken next is the base for the rest of the test.
    view->repaint();
    const int before = view->FullPaints();
    view->OnTimerTick(OSCI_TIMER_REDRAW); // not running: nothing
    view->repaint(view->m_rcPlot);
    EXPECT_EQ(before + 1, view->FullPaints()); // an ordinary paint draws the page
    view->m_bKeyMove = 1;
    view->repaint(view->m_rcPlot);
    EXPECT_EQ(before + 1, view->FullPaints()); // a key move only draws the cursors again
    // A cursor drag is flagged together with the run, and the key move is still set from above.
    // Both ask for the cheap cursor paint, yet the timer's tick has to win, or the curves would
    // stand still while the user drags a cursor.
    view->m_bRunning = 1;
    view->m_bDragCursor = 1;
    view->OnTimerTick(OSCI_TIMER_REDRAW);
    view->repaint(view->m_rcPlot);
    EXPECT_EQ(before + 2, view->FullPaints()); // the timer's repaint draws the curves again
    // No run or drag was really started, so nothing else would clear these flags.
    view->m_bDragCursor = 0;
    view->m_bRunning = 0;
}

// The paint regions a widget is given.
class PaintRegions : public QObject {
public:
    // Collects the region of each paint event before the widget handles it. Returning false passes
    // the event on, so the widget still paints.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    // Grows with each paint until the test empties it. A redraw split over several paint events
    // therefore counts as one.
    QRegion region;
};

TEST_F(PlotView, TheTimeLabelsAreRepaintedWithThePlotWhileRunningAndAfterPaging)
{
    Feed(800);
    view->repaint();
    PaintRegions painted;
    view->installEventFilter(&painted);
    // Every label below the plot and the caption above it lie in what the window repaints.
    auto labelsRepainted = [&] {
        // The labels are computed anew on each call, because paging and a new time axis change
        // them. There are six: five times below the plot and the caption. They are clipped to the
        // view, as a part outside it can never be painted, and the result is true once nothing of
        // them is left outside the painted region.
        const std::vector<tagTrendLabel> labels =
            TrendTimeAxisLabels(TrendTimeAxisState(view->Trend()), 0, true, QStringLiteral("caption"));
        EXPECT_EQ(6u, labels.size());
        QRegion missing;
        for (const tagTrendLabel& l : labels)
            missing += l.rect.intersected(view->rect());
        return missing.subtracted(painted.region).isEmpty();
    };
    // The order matters: paging later has somewhere to go because paging earlier came before it.
    // The 800 packets fed above are more than a screen, so there is room to page back at all.
    const struct {
        const char* name;
        std::function<void()> redraw;
    } redraws[] = {
        {"a tick of the redraw timer while running",
         [&] {
             view->m_bRunning = 1;
             view->Trend().SetRunState(1, 0);
             view->OnTimerTick(OSCI_TIMER_REDRAW);
         }},
        {"paging earlier", [&] { view->OnPageEarlier(); }},
        {"the bar's paging later", [&] { bar->OnPageLater(); }},
        {"a new time axis", [&] { view->ApplyTimeAxis(5.0f); }},
    };
    for (const auto& r : redraws) {
        SCOPED_TRACE(r.name);
        // Paints of the previous case must not count for this one, so the region is emptied right
        // before the redraw. The wait then allows for paints that arrive later through the event
        // loop.
        painted.region = QRegion();
        r.redraw();
        EXPECT_TRUE(QTest::qWaitFor(labelsRepainted, 2000));
        view->Trend().SetRunState(0, 0);
        view->m_bRunning = 0;
    }
    view->removeEventFilter(&painted);
}

TEST_F(PlotView, TheRedrawPeriodFollowsTheTimeAxisAndTheZooms)
{
    Feed(400);
    view->OnInitialUpdate();
    EXPECT_EQ(200, view->RedrawPeriod());
    // Thirty seconds give 200 + 30. Going back to 10 seconds gives the plain 200 and not 210.
    view->ApplyTimeAxis(30.0f);
    EXPECT_EQ(230, view->RedrawPeriod());
    view->ApplyTimeAxis(10.0f);
    EXPECT_EQ(200, view->RedrawPeriod());
    const tagTrendRect p = Plot();
    const int w = p.right - p.left;
    // A first zoom at 10 s keeps the period.
    const int h = p.bottom - p.top - 1;
    // With a plot 480 wide the box starts 206 pixels in and is 272 wide, so it ends just inside
    // the right edge. It covers a little more than half of the 10 seconds, which the two
    // assertions below make sure of before the result is used.
    view->ApplyBoxZoom(QRect(p.left + w * 43 / 100, p.top, w * 57 / 100 - 1, h));
    EXPECT_EQ(200, view->RedrawPeriod());
    const float shown = view->Trend().GetTimePerScreen();
    ASSERT_LT(shown, 10.0f);
    ASSERT_GE(shown, 5.0f);
    // A second zoom while the first is in force takes its whole seconds.
    view->ApplyBoxZoom(QRect(p.left + w / 2, p.top, w / 4, h));
    // The period comes from the time shown before this second zoom, cut to whole seconds: a first
    // zoom to 5.6 seconds would give 205. That is why shown is read before the box is applied.
    EXPECT_EQ(static_cast<int>(shown) + 200, view->RedrawPeriod());
    const int kept = view->RedrawPeriod();
    view->UndoZoomAndRedraw();
    EXPECT_FLOAT_EQ(10.0f, view->Trend().GetTimePerScreen());
    // One undo takes back both zooms and restores the 10 seconds, but the redraw period stays at
    // the value the second zoom set.
    EXPECT_EQ(kept, view->RedrawPeriod());
}

TEST_F(PlotView, CursorDragsStayInThePlot)
{
    const tagTrendRect p = Plot();
    // The handle is grabbed six pixels above the plot. Cursor A is at offset 0 here, so its handle
    // stands over the plot's left edge.
    const QPoint handleA(p.left, p.top - 6);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, handleA);
    EXPECT_EQ(1, view->m_bDragCursor);
    QTest::mouseMove(view.get(), QPoint(p.left + 100, p.top + 50));
    EXPECT_EQ(100, view->Trend().GetCursorAOffset());
    // A move beyond an edge is ignored and not clamped: the cursor stays at 100 and does not jump
    // to the edge, on either side.
    QTest::mouseMove(view.get(), QPoint(p.right + 40, p.top + 50));
    EXPECT_EQ(100, view->Trend().GetCursorAOffset());
    QTest::mouseMove(view.get(), QPoint(p.left - 40, p.top + 50));
    EXPECT_EQ(100, view->Trend().GetCursorAOffset());
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(p.left - 40, p.top + 50));
    EXPECT_EQ(0, view->m_bDragCursor);

    // Cursor B counts from the right edge.
    const QPoint handleB(p.right - view->Trend().GetCursorBOffset(), p.top - 6);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, handleB);
    EXPECT_EQ(1, view->Trend().IsCursorBSelected());
    // The offset of B is counted from the last column inside the plot, right - 1. The pointer at
    // right - 31 is therefore 30 columns away from it and not 31.
    QTest::mouseMove(view.get(), QPoint(p.right - 31, p.top + 50));
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(p.right - 31, p.top + 50));
    EXPECT_EQ(30, view->Trend().GetCursorBOffset());
}

struct BoxCase {
    const char* name;
    QPoint from; // offsets from the plot's middle
    QPoint to;
    bool zooms;
};

class BoxZoom : public PlotView, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxZoom, ZoomsOnlyWhenTheReleaseLeavesThePressRowAndColumnAndTheRightButtonUndoesIt)
{
    const BoxCase& c = GetParam();
    Feed(400);
    const tagTrendRect p = Plot();
    // With the plot of this fixture the middle is (300, 202), so offsets of up to 60 and 40 pixels
    // stay well inside and no clamping gets mixed into the result.
    const QPoint mid((p.left + p.right) / 2, (p.top + p.bottom) / 2);
    const float before = view->Trend().GetTimePerScreen();
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, mid + c.from);
    EXPECT_EQ(1, view->m_bSelecting);
    QTest::mouseMove(view.get(), mid + c.to);
    // The second point of m_ptBox keeps the press position while the pointer moves; the first one
    // follows the pointer.
    EXPECT_EQ(mid + c.from, view->m_ptBox[1]);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, mid + c.to);
    EXPECT_EQ(0, view->m_bSelecting);
    // For a box that is turned down both sides are false: there is nothing to undo and the time
    // across the plot has not changed.
    EXPECT_EQ(c.zooms, view->Trend().GetZoomUndo() != 0);
    EXPECT_EQ(c.zooms, view->Trend().GetTimePerScreen() < before);
    // The right click is made for the rejected boxes too, where it has to leave the view as it
    // was.
    QTest::mouseClick(view.get(), Qt::RightButton, Qt::NoModifier, mid);
    EXPECT_EQ(0, view->Trend().GetZoomUndo());
    EXPECT_FLOAT_EQ(before, view->Trend().GetTimePerScreen());
}

// The first four rows drag towards the four corners. SameRow and SameColumn move 120 and 80 pixels
// but along one axis alone, so the length of a drag does not make up for a missing row or column.
// PressPoint is a plain click.
INSTANTIATE_TEST_SUITE_P(
    Directions, BoxZoom,
    ::testing::Values(BoxCase{"UpRight", {-60, 40}, {60, -40}, true}, BoxCase{"UpLeft", {60, 40}, {-60, -40}, true},
                      BoxCase{"DownRight", {-60, -40}, {60, 40}, true}, BoxCase{"DownLeft", {60, -40}, {-60, 40}, true},
                      BoxCase{"SameRow", {-60, 0}, {60, 0}, false}, BoxCase{"SameColumn", {0, -40}, {0, 40}, false},
                      BoxCase{"PressPoint", {5, 5}, {5, 5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotView, ABoxDraggedOutOfThePlotIsClampedToIt)
{
    Feed(400);
    const tagTrendRect p = Plot();
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(p.left + 50, p.top + 50));
    QTest::mouseMove(view.get(), QPoint(p.right + 80, p.bottom + 30));
    // Unlike a cursor drag, a box follows the pointer out of the plot and is cut at its edge. The
    // corner is the exclusive right and bottom, here (540, 374). It is read before the release,
    // while the selection is still in progress.
    EXPECT_EQ(QPoint(p.right, p.bottom), view->m_ptBox[0]);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(p.right + 80, p.bottom + 30));
}

TEST_F(PlotView, ArrowKeysMoveTheSelectedCursorAndAreRefusedAtTheEdges)
{
    const int w = Plot().right - Plot().left;
    view->ResetCursors(); // A selected, both cursors on the edges
    // At offset 0 there is no room to the left, so the key changes neither the offset nor the
    // key-move flag.
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(0, view->Trend().GetCursorAOffset());
    EXPECT_EQ(0, view->m_bKeyMove);
    // Press and release are sent apart here because the flag lives just between the two: it makes
    // the paints during a key move draw the cursors alone, and the release clears it.
    QTest::keyPress(view.get(), Qt::Key_Right);
    EXPECT_EQ(1, view->Trend().GetCursorAOffset());
    EXPECT_EQ(1, view->m_bKeyMove);
    QTest::keyRelease(view.get(), Qt::Key_Right);
    EXPECT_EQ(0, view->m_bKeyMove);
    // The offset of B counts from the right edge, so the keys work the other way round on its
    // number: Right is refused at 0 and Left raises it.
    view->Trend().SetCursorSelection(0, 1);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(0, view->Trend().GetCursorBOffset());
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(1, view->Trend().GetCursorBOffset());
    view->Trend().SetCursorSelection(1, 0);
    // The far limit of A is the plot's width itself, 480 here. At that offset Right is refused as
    // well.
    view->Trend().SetCursorOffsets(w, 0, 1);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(w, view->Trend().GetCursorAOffset());
}

TEST_F(PlotView, HoveringACurveShowsItsValuesAsThePlotsToolTipButNotWhileRunning)
{
    Feed(400);
    view->OnInitialUpdate(); // the pointer is followed without a button
    view->repaint();
    const tagTrendRect p = Plot();
    const int x = (p.left + p.right) / 2;
    int onCurve = -1;
    // Goes down the middle column until the trend gives a value text for the channel; the loop
    // ends at the first such row. Searching for it keeps the test independent of how the ramp is
    // scaled.
    for (int y = p.top; y < p.bottom && onCurve < 0; ++y)
        if (!view->Trend().FormatValueAtPoint(channel, x, y).isEmpty())
            onCurve = y;
    ASSERT_GE(onCurve, 0);
    const QString value = view->Trend().FormatValueAtPoint(channel, x, onCurve);
    view->m_bRunning = 1;
    QTest::mouseMove(view.get(), QPoint(x, onCurve));
    EXPECT_TRUE(view->HoverText().isEmpty());
    view->m_bRunning = 0;
    // The pointer already stands on the curve from the move made while running. It goes one pixel
    // away first, so that the next line is a real change of position.
    QTest::mouseMove(view.get(), QPoint(x, onCurve + 1));
    QTest::mouseMove(view.get(), QPoint(x, onCurve));
    EXPECT_EQ(view->Trend().FormatChannelName(channel) + QLatin1Char(':') + value, view->HoverText());
    EXPECT_EQ(view->HoverText(), view->toolTip());
    EXPECT_EQ(1, view->m_bValuesUnderPointer);
}

TEST_F(PlotView, PagingMovesAQuarterScreenAndStopsAtTheNewestSample)
{
    Feed(800); // 51,200 samples, 20,000 per screen
    CTrend& trend = view->Trend();
    const int f = trend.GetFillCount();
    // A page step is a quarter of this, 5,000 samples. From the newest sample at 51,199 one step
    // earlier leads to 46,199.
    const int s = trend.GetSamplesPerScreen();
    ASSERT_EQ(20000, s);
    ASSERT_EQ(f - 1, trend.GetViewPos());
    EXPECT_TRUE(Enabled(32801));
    EXPECT_FALSE(Enabled(32802));
    view->OnPageEarlier();
    EXPECT_EQ(f - 1 - s / 4, trend.GetViewPos());
    EXPECT_TRUE(Enabled(32802));
    view->OnPageLater();
    EXPECT_EQ(f - 1, trend.GetViewPos());
    view->OnPageEarlier();
    view->OnPageEarlier();
    // Nine samples before the newest one. A full step would end far behind the record, so the
    // position is held at the last sample.
    trend.SetViewPos(f - 10);
    view->OnPageLater(); // less than a quarter left: the newest sample
    EXPECT_EQ(f - 1, trend.GetViewPos());
    // Earlier is offered only while more than a screen lies before the right edge.
    trend.SetViewPos(s - 1);
    // With the right edge at sample 19,999 exactly one screen, 0 to 19,999, is in view and nothing
    // lies before it. One sample further, at 20,000, the command is offered.
    EXPECT_FALSE(Enabled(32801));
    trend.SetViewPos(s);
    EXPECT_TRUE(Enabled(32801));
    // The bar's own earlier step is the same quarter.
    bar->OnPageEarlier();
    // The full quarter is taken although less than a screen is then left: from 20,000 to 15,000.
    EXPECT_EQ(s - s / 4, trend.GetViewPos());
}

TEST_F(PlotView, TheWatchdogStopsARunAfter17TicksWithoutABody)
{
    // The view's flag and the one behind IsOsciRunning are set by hand, as no drive is there to
    // start a run on.
    view->m_bRunning = 1;
    SetOsciRunning(true);
    // Stops one short of the limit, 16 ticks for a limit of 17, so the run must still be on
    // afterwards.
    for (int tick = 1; tick < OSCI_STALL_TICKS; ++tick)
        view->OnTimerTick(OSCI_TIMER_WATCH);
    EXPECT_TRUE(view->IsRunning());
    // The watch timer compares the count of bodies from tick to tick. The next tick sees the
    // change and starts over, so it takes 17 further ticks without a body to stop the run: 16 in
    // the loop and the one after it.
    ++view->m_nBodyCount; // a body resets the count
    view->OnTimerTick(OSCI_TIMER_WATCH);
    for (int tick = 1; tick < OSCI_STALL_TICKS; ++tick)
        view->OnTimerTick(OSCI_TIMER_WATCH);
    EXPECT_TRUE(view->IsRunning());
    view->OnTimerTick(OSCI_TIMER_WATCH);
    EXPECT_FALSE(view->IsRunning());
    // Locks of the list's commands are counted too.
    bar->m_bDeleteLocked = 1;
    bar->m_bFaultWaveAsked = 1;
    for (int tick = 0; tick < 3; ++tick)
        view->OnTimerTick(OSCI_TIMER_WATCH);
    EXPECT_EQ(0, bar->m_bDeleteLocked);
    EXPECT_EQ(1, bar->m_bFaultWaveAsked);
    for (int tick = 0; tick < 3; ++tick)
        view->OnTimerTick(OSCI_TIMER_WATCH);
    EXPECT_EQ(0, bar->m_bFaultWaveAsked);
}

// --- the window with its drives -------------------------------------------------------------------

// A KV300 of the simulation polled over Modbus-TCP, the plot shown.
class PolledWindow : public AcqTest {
protected:
    // The simulation has to be up before the drive is opened, because the drive's record needs the
    // port it listens on. The wait at the end gives the tests a connected drive; a run started
    // earlier would have nothing to poll.
    void SetUp() override
    {
        AcqTest::SetUp();
        sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.5", 0}});
        ASSERT_TRUE(sim->Ok());
        Open({TcpRecord("T", "127.0.0.5", sim->TcpPort(0))});
        view->resize(600, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    }
    // The window and its drives go first and the simulation last, so the polling side does not
    // lose its partner while it is still being taken down.
    void TearDown() override
    {
        AcqTest::TearDown();
        sim.reset();
    }
    std::unique_ptr<Simulation> sim;
};

TEST_F(PolledWindow, TheFirstPolledPacketsPutTheCursorsOnThePlotEdgesLaterOnesLeaveThemWhereTheUserPutsThem)
{
    AddChannel(0, 2);
    CTrend& trend = view->Trend();
    // Starts from the opposite of what is expected, B selected and both cursors off the edges, so
    // that the reset made by the first packets can be seen.
    trend.SetCursorSelection(0, 1);
    trend.SetCursorOffsets(100, 80, 1);
    bar->OnRun();
    // The run starts and its packets come in through the event loop, so the state is awaited and
    // not read right after the command.
    ASSERT_TRUE(PumpUntil([&] {
        return view->IsRunning() && view->PollDrive(0).nPacket > 0 && trend.GetCursorAOffset() == 0 &&
               trend.GetCursorBOffset() == 0;
    }));
    EXPECT_EQ(1, trend.IsCursorASelected());
    // From the fiftieth packet on, a cursor moved stays.
    ASSERT_TRUE(PumpUntil([&] { return view->PollDrive(0).nPacket >= 50; }));
    QTest::keyClick(view.get(), Qt::Key_Right);
    ASSERT_EQ(1, trend.GetCursorAOffset());
    // Lets more than three further packets arrive before looking again. A packet that still reset
    // the cursors would put A back to 0 within that time.
    const int before = view->PollDrive(0).nPacket;
    ASSERT_TRUE(PumpUntil([&] { return view->PollDrive(0).nPacket > before + 3; }));
    EXPECT_EQ(1, trend.GetCursorAOffset());
    bar->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
}

// A recording of the polled drive with the view's clock set by the test: what the window shows as
// its time labels.
class RecordingWindow : public PolledWindow {
protected:
    void SetUp() override
    {
        // The base class opens the view in its SetUp, so the clock has to be in place before that
        // call.
        viewClock = &clock;
        PolledWindow::SetUp();
        // A second across the plot, so that a few seconds of polling fill more than a screen.
        view->ApplyTimeAxis(1.0f);
        AddChannel(0, 2);
    }
    // A run from the clock's time t, until more than two screens of packets are stored.
    void Record(const QDateTime& t)
    {
        // The clock is set before the run begins, since the record takes its start time from it.
        // Waiting for more than two screens leaves room to page earlier afterwards.
        clock.Set(t);
        bar->OnRun();
        ASSERT_TRUE(PumpUntil([&] {
            return view->IsRunning() && view->Trend().GetFillCount() > 2 * view->Trend().GetSamplesPerScreen();
        }));
    }
    void Stop()
    {
        bar->OnStop();
        ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
    }
    // The five labels below the plot (right edge first, then each division to the left) for a
    // right edge at time t: minutes, seconds and milliseconds within the hour.
    static std::vector<QString> LabelsFor(const QDateTime& t)
    {
        std::vector<QString> texts;
        // The labels are a quarter of the one-second axis apart, 250 ms. For 14:05:06.789 they
        // read 05:06:789, 05:06:539, 05:06:289, 05:06:039 and 05:05:789. The subtraction is done
        // on the full date and time, so it carries over minutes and hours.
        for (int k = 0; k <= 4; ++k) {
            const QTime q = t.addMSecs(-250 * k).time();
            texts.push_back(QString::asprintf("%02d:%02d:%03d", q.minute(), q.second(), q.msec()));
        }
        return texts;
    }
    // The right edge's time of a stopped record that started at t: the packets' time up to the
    // newest sample shown.
    QDateTime EdgeOf(const QDateTime& start) const
    {
        // The position is an index, so one is added to get the number of samples up to the edge.
        // The product is formed in 64 bits and divided last, which rounds once: with 64 samples in
        // a packet, position 6,399 is exactly 100 packet periods after the start.
        return start.addMSecs((static_cast<qint64>(view->Trend().GetViewPos()) + 1) * OSCI_PACKET_PERIOD /
                              OSCI_PACKET_SAMPLES);
    }
    // Whether the window on the screen shows these texts as its time labels: the rows of the label
    // band below the ticks, pixel for pixel as the texts are drawn there.
    bool ShowsLabels(const std::vector<QString>& texts) const
    {
        // Reads the pixels back from the screen and not from a fresh render of the view, so a
        // label that was computed but not repainted is noticed. Both images use the same format,
        // which makes their pixels comparable.
        const QImage screen = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<tagTrendLabel> labels =
            TrendTimeAxisLabels(TrendTimeAxisState(view->Trend()), view->Trend().GetTextColor(), false, QString());
        // A grab of another size could not be compared pixel by pixel, so it counts as not shown
        // yet.
        if (labels.size() != texts.size() || screen.size() != view->size())
            return false;
        const QColor page = TrendColor(GetOsciColor2());
        QImage expected(view->size(), QImage::Format_RGB32);
        expected.fill(page);
        {
            // The painter lives in a block of its own, so it has finished with the image before
            // the pixels are read. Opaque mode fills the ground behind the text with the page
            // colour.
            QPainter dc(&expected);
            dc.setBackground(page);
            dc.setBackgroundMode(Qt::OpaqueMode);
            // The positions are the trend's own and just the texts are replaced. A wrong time in
            // the window then differs from the expected picture in its digits.
            for (size_t k = 0; k < labels.size(); ++k)
                labels[k].text = texts[k];
            PaintTrendLabels(&dc, labels, TrendAxisFont());
        }
        const int bottom = view->m_rcPlot.bottom();
        for (const tagTrendLabel& l : labels) {
            // Starts 12 rows below the plot to leave out the tick marks, which the expected
            // picture does not have, and is clipped to the view so that no pixel outside the
            // images is read.
            const QRect band = QRect(l.rect.left(), bottom + 12, l.rect.width(), l.rect.bottom() - bottom - 12)
                                   .intersected(view->rect());
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x)
                    if (screen.pixel(x, y) != expected.pixel(x, y))
                        return false;
        }
        return true;
    }
    bool Shows(const std::vector<QString>& texts)
    {
        // Paints may come in later, so the comparison is repeated for up to five seconds; false
        // means the texts did not appear in that time.
        return QTest::qWaitFor([&] { return ShowsLabels(texts); }, 5000);
    }

    trendtest::ManualClock clock;
};

TEST_F(RecordingWindow, TheTimeLabelsShowTheClockWhileRecordingThenTheRecordsTimeAndTheNextRecordsAfterARestart)
{
    const QDateTime first(QDate(2024, 3, 9), QTime(14, 5, 6, 789));
    Record(first);
    // While recording the right edge is now, and follows the clock.
    for (const int later : {3500, 61250}) {
        SCOPED_TRACE(later);
        clock.Set(first.addMSecs(later));
        // Ticks by hand, so the new clock time is drawn without waiting for the period to run out.
        view->OnTimerTick(OSCI_TIMER_REDRAW);
        EXPECT_TRUE(Shows(LabelsFor(first.addMSecs(later))));
    }
    // Stopped, the labels give the record's own time: its start plus the packets up to the edge.
    Stop();
    // Worked out after the stop, because EdgeOf uses the view position and that moves on while
    // packets come in.
    const std::vector<QString> stopped = LabelsFor(EdgeOf(first));
    EXPECT_TRUE(Shows(stopped));
    // A quarter screen earlier the labels go back a quarter of the time across the plot.
    view->OnPageEarlier();
    // The same start gives an earlier edge now, as paging moved the view position. A quarter of
    // one second is 250 ms, just one label division, so the label that was second from the right
    // becomes the rightmost.
    const std::vector<QString> earlier = LabelsFor(EdgeOf(first));
    EXPECT_EQ(stopped[1], earlier[0]);
    EXPECT_TRUE(Shows(earlier));

    // A new recording shows its own time, and so does its record once stopped.
    const QDateTime second(QDate(2024, 3, 9), QTime(15, 42, 10, 125));
    // Starts at another minute, second and millisecond than the first record, so labels left over
    // from that one could not pass for the new ones.
    Record(second);
    view->OnTimerTick(OSCI_TIMER_REDRAW);
    EXPECT_TRUE(Shows(LabelsFor(second)));
    Stop();
    EXPECT_TRUE(Shows(LabelsFor(EdgeOf(second))));
}

// A polled drive's per-unit signals read in the window what the run-parameter pane shows for the
// same status item: the polled value is that item's plain value.
struct PolledQuantity {
    int item; // status item, its register the signal row's
    int word; // the word the drive holds there
};
struct PolledDriveCase {
    const char* model;
    const char* version;
    int commType;
    std::vector<PolledQuantity> held;
};
class PolledPerUnit : public AcqTest, public ::testing::WithParamInterface<PolledDriveCase> {
protected:
    void TearDown() override
    {
        AcqTest::TearDown();
        sim.reset();
    }
    std::unique_ptr<Simulation> sim;
};

TEST_P(PolledPerUnit, ReadsWhatTheRunParameterPaneShows)
{
    const PolledDriveCase& p = GetParam();
    // The link decides how simulation and drive find each other: on a serial line by station 64,
    // which both sides are given, and on TCP by address and port.
    const bool serial = p.commType == COMM_TYPE_SERIAL;
    sim = std::make_unique<Simulation>(
        std::vector<Simulation::Drive>{{p.model, p.version, "127.0.0.5", serial ? 64 : 0}});
    ASSERT_TRUE(sim->Ok());
    Open({serial ? SerialRecord("P", 64, p.model, p.version)
                 : TcpRecord("P", "127.0.0.5", sim->TcpPort(0), p.model, p.version)});
    view->resize(600, 400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    const tagSignalTable* table = GetSeatedSignalTable(Drive(0));
    ASSERT_NE(nullptr, table);
    bool quit = false;
    std::vector<int> channels;
    for (const PolledQuantity& q : p.held) {
        // Makes the simulated drive keep a fixed word for the status item, for instance "hold 1 3
        // 538". Both read-outs then rest on the same unchanging raw value and can be compared at
        // any moment.
        sim->Sim().Execute("hold 1 " + std::to_string(q.item) + " " + std::to_string(q.word), &quit);
        int row = 0;
        // Finds the signal row by the status item's register. If no row has it, the index ends at
        // the table's count and the assertion below stops the test before the table is read out of
        // bounds.
        while (row < table->count && table->items[row].sigCode != Drive(0)->GetStatusAddress(q.item))
            ++row;
        ASSERT_LT(row, table->count) << q.item;
        ASSERT_NE(0, table->items[row].sigDataType) << "a per-unit row";
        channels.push_back(AddChannel(0, row));
    }
    bar->OnRun();
    CReportCtrl* rows = bar->List();
    for (size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(p.held[i].item);
        const int item = p.held[i].item;
        // The low byte of a row's data is the channel number, so the row is searched by it and not
        // assumed to stand at the same index.
        int r = 0; // the channel's row of the list
        while (r < bar->GetRowCount() && static_cast<int>(bar->GetRowData(r) & 0xFF) != channels[i])
            ++r;
        // Both sides must be up to date before they are compared: the channel has received more
        // than two packets, the drive's polled status value has reached the held word, and the
        // list shows a text in column 5.
        ASSERT_TRUE(PumpUntil([&] {
            return view->IsRunning() && GetOsciChannelSet()->aChannel[channels[i]].nLastPacket > 2 &&
                   Drive(0)->GetStatusValue(item) == p.held[i].word && !rows->GetItemText(r, 5).isEmpty();
        }));
        // Equal to a step of the coarser of the two read-outs.
        const QString pane = Drive(0)->FormatStatusValue(item);
        const QString shown = rows->GetItemText(r, 5);
        // The value of the last digit shown: "53.8" has one decimal and gives 0.1, "110" has none
        // and gives 1. The two read-outs may round differently, so the larger of their steps is
        // the tolerance.
        auto step = [](const QString& text) {
            const qsizetype dot = text.indexOf(QLatin1Char('.'));
            return std::pow(10.0, dot < 0 ? 0.0 : -static_cast<double>(text.size() - dot - 1));
        };
        EXPECT_NEAR(pane.toDouble(), shown.toDouble(), std::max(step(pane), step(shown)))
            << pane.toStdString() << " / " << shown.toStdString();
    }
    bar->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
}

INSTANTIATE_TEST_SUITE_P(Polled, PolledPerUnit,
                         ::testing::Values(
                             // Output voltage (kind 1), output current (kind 2 by a parameter), input voltage (kind 3).
                             PolledDriveCase{"VQ7400", "2.00", COMM_TYPE_MODBUS_TCP, {{3, 538}, {4, 110}, {5, 6000}}},
                             // Output voltage (kind 1), output current (kind 2).
                             PolledDriveCase{"uMPX", "1.00", COMM_TYPE_SERIAL, {{10, 3300}, {11, 254}}}),
                         [](const auto& info) { return std::string(info.param.model); });

// The oscilloscope frame, made as the main window makes it, on a drive whose link leads nowhere.
class FrameWindow : public AcqTest {
protected:
    // The frame goes before the drives it uses. After a test that closed it the guarded pointer is
    // null, and deleting that does nothing. The maker and the message function are global and are
    // cleared so that they do not reach into the next test.
    void TearDown() override
    {
        delete frame.data();
        PlaceholderMakers().osciFrameView = nullptr;
        SetTrendMessageFunc(nullptr);
        AcqTest::TearDown();
    }
    void OpenFrame()
    {
        tagConverterInfo r = UdpRecord("KV300", "1.00", "K", "127.0.0.99", 0);
        r.nOsciPort = 0;
        Open({r});
        // The fixture's own bar and view are dropped, because the frame brings its own pair. The
        // view makers are installed before the frame is made, since it is made through them.
        bar.reset();
        view.reset();
        InstallOsciViews();
        frame = MakeOsciFrame();
        ASSERT_TRUE(frame);
    }
    // The drive's first signal as channel 0, as the channel dialog makes it.
    void AddFrameChannel()
    {
        CFormviewOsciView* v = frame->View();
        const tagSignalTable* table = GetSeatedSignalTable(Drive(0));
        {
            // The channel and the three counts, in the channel set, the drive and the trend, have
            // to agree, so they change together under the trend's lock. The mutex is recursive, so
            // a call inside may take it again. The list is refreshed after the lock is released.
            std::lock_guard<std::recursive_mutex> guard(v->Trend().GetLock());
            ASSERT_TRUE(AssignChannelFromSignal(0, table->items[0].sigCode, 0));
            GetOsciChannelSet()->nChannelCount = 1;
            Drive(0)->osciChannelCount = 1;
            v->Trend().SetChannelCount(1);
        }
        frame->ListBar()->RefreshList();
    }
    QPointer<CFormViewFrameOsci> frame;
};

TEST_F(FrameWindow, TheChannelListShowsRowsWhenTheFrameOpensInTheDefaultLayoutsDocumentArea)
{
    OpenFrame();
    // At 1366 x 768 the panes leave the document area some 890 x 455 pixels; the frame gets that
    // size while another tab is in front, and shows only later.
    frame->resize(890, 455);
    QCoreApplication::processEvents();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.data()));
    CFormviewOsciListBar* b = frame->ListBar();
    CReportCtrl* list = b->List();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(b->height() - 33, list->height());
    const int rowHeight = list->verticalHeader()->defaultSectionSize();
    // The viewport leaves out the header, so this is room for three whole rows of channels.
    EXPECT_GE(list->viewport()->height(), 3 * rowHeight);
    // The plot gets more than twice the bar's height, so of the 455 pixels the bar takes less than
    // a third.
    EXPECT_GT(frame->View()->height(), 2 * b->height());
    // The rows stay in sight when the window gets smaller.
    frame->resize(890, 300);
    QCoreApplication::processEvents();
    EXPECT_GE(list->viewport()->height(), 3 * rowHeight);
}

TEST_F(FrameWindow, ClosingTheFrameEndsTheRunAndKeepsItsPageAndItsChannels)
{
    OpenFrame();
    CFormviewOsciView* v = frame->View();
    // A channel as the channel dialog makes it, and a run that stored 40 packets.
    AddFrameChannel();
    // The run is set up by hand, with the flags of the view and the program and the states of the
    // trend, because the drive's link cannot start one.
    v->m_bRunning = 1;
    SetOsciRunning(true);
    v->Trend().SetDriveConnState(1, MACHINE_STATE_CONNECTED);
    v->Trend().SetRunState(1, 0);
    tagEthernetOscilloBody body{};
    for (std::uint32_t n = 0; n < 40; ++n) {
        std::fill_n(body.wSample, OSCI_PACKET_SAMPLES, static_cast<std::uint16_t>(n));
        v->Trend().AddPacket(n, &body);
    }
    frame->DestroyFrame();
    // The frame is deleted through a deferred-delete event. Processing events outside an event
    // loop need not deliver those, so they are sent explicitly; the guarded pointer is then null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_FALSE(IsOsciRunning());
    EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
    // The run's page is the replay file's record, and the channels are the snapshot's.
    CTrend reader;
    // A separate trend reads the file, so what is counted comes from the disk and not from memory.
    // A result of 0 means that it was read.
    ASSERT_EQ(0, reader.ReadTrendFile(ReplayPath(), 1));
    EXPECT_EQ(40 * OSCI_PACKET_SAMPLES, reader.GetFillCount());
    EXPECT_TRUE(QFile::exists(ProjectFolder() + QStringLiteral("/OscChSave.ods")));
}

TEST_F(FrameWindow, ClosingTheFrameWithoutARunLeavesTheSnapshotAndTheReplayFileAsTheyAre)
{
    OpenFrame();
    const QString snapshot = ProjectFolder() + QStringLiteral("/OscChSave.ods");
    // Not a valid snapshot, just bytes that can be recognised. Any write to the file would change
    // them.
    const QByteArray earlier = "a snapshot of an earlier session";
    {
        // The block closes the file, so its content is on disk before the frame is closed.
        QFile f(snapshot);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    // A channel, but no run.
    AddFrameChannel();
    frame->DestroyFrame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    QFile f(snapshot);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier, f.readAll());
    EXPECT_FALSE(QFile::exists(ReplayPath()));
    EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
}

// --- the toolbar ----------------------------------------------------------------------------------

TEST_F(PlotView, EveryToolbarButtonHasItsTipKeyWithTextsInBothLanguages)
{
    // The rows stand in the order of the toolbar, which is not the order of the numbers: 32844
    // follows 32811, and 32907 comes before 32906. A button that is added or moved needs its
    // change here too.
    const std::vector<std::pair<int, const char*>> keys = {
        {32797, "IDS_OSC_TOOL_START_Str"},   {32798, "IDS_OSC_TOOL_PAUSE_Str"},
        {32799, "IDS_OSC_TOOL_STOP_Str"},    {32800, "IDS_OSC_TOOL_PREVIOUS_Str"},
        {32801, "IDS_OSC_TOOL_FORWARD_Str"}, {32802, "IDS_OSC_TOOL_BACK_Str"},
        {32803, "IDS_OSC_TOOL_NEXT_Str"},    {32804, "IDS_OSC_TOOL_SELECT_Str"},
        {32805, "IDS_OSC_TOOL_TIME_Str"},    {32806, "IDS_OSC_TOOL_COUNTER_Str"},
        {32807, "IDS_OSC_TOOL_ADD_Str"},     {32808, "IDS_OSC_TOOL_DEL_Str"},
        {32809, "IDS_OSC_TOOL_UP_Str"},      {32810, "IDS_OSC_TOOL_DOWN_Str"},
        {32811, "IDS_OSC_TOOL_FAULT_Str"},   {32844, "IDS_OSC_TOOL_OPEN_Str"},
        {32845, "IDS_OSC_TOOL_SAVE_Str"},    {32907, "IDS_OSC_TOOL_PRINTPRE_Str"},
        {32906, "IDS_OSC_TOOL_PRINT_Str"},   {32908, "IDS_OSC_TOOL_COLORSET_Str"},
        {32846, "IDS_OSC_TOOL_FULL_Str"},    {32914, "IDS_OSC_TOOL_SD_OPEN_Str"}};
    std::vector<int> buttons;
    for (QAction* a : bar->ToolBar()->actions())
        if (!a->isSeparator())
            buttons.push_back(a->data().toInt());
    // Stops the test when the counts differ, so that the loop below can index both lists alike.
    ASSERT_EQ(keys.size(), buttons.size());
    CKXLanHandle en;
    CKXLanHandle cn;
    for (auto [lan, code] : {std::pair<CKXLanHandle*, const char*>{&en, "EN"}, {&cn, "CN"}}) {
        ASSERT_TRUE(lan->InitLanguage(ProgramDir() + QStringLiteral("/Language/language.ini")));
        lan->LoadLanguage(QString(), ProgramDir(), QLatin1String(code));
        ASSERT_NE(nullptr, lan->CurrentLanguage());
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].second);
        EXPECT_EQ(keys[i].first, buttons[i]); // in the toolbar's order
        EXPECT_STREQ(keys[i].second, CMFCToolBarToolTip::KeyOf(keys[i].first));
        CMFCToolBarToolTip tips(nullptr, &en);
        EXPECT_EQ(en.LoadIniString(QLatin1String(keys[i].second)), tips.TipText(keys[i].first));
        EXPECT_FALSE(tips.TipText(keys[i].first).isEmpty());
        // For the second language it is the key's presence that is tested; the text itself is
        // compared in English, through the tip window.
        EXPECT_TRUE(cn.HasString(QLatin1String(keys[i].second)));
    }
}

TEST_F(PlotView, ButtonsANarrowBarMovesIntoItsOverflowMenuAreListedByTheirTips)
{
    bar->resize(300, 200);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    // The name Qt itself gives to the button that opens a toolbar's overflow menu.
    auto* extension = bar->ToolBar()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(nullptr, extension);
    EXPECT_TRUE(extension->isVisible());
    int overflowing = 0;
    for (QAction* a : bar->ToolBar()->actions()) {
        if (a->isSeparator())
            continue;
        // The overflow menu shows the action's text and has no tip to fall back on, so each action
        // must carry its tip as text, whether or not its button fits.
        const int id = a->data().toInt();
        SCOPED_TRACE(id);
        EXPECT_EQ(ModelText(QString::fromLatin1(CMFCToolBarToolTip::KeyOf(id))), a->text());
        EXPECT_FALSE(a->text().isEmpty());
        QWidget* button = bar->ToolBar()->widgetForAction(a);
        overflowing += button && !button->isVisible();
    }
    // Makes sure the bar was narrow enough for the test to mean something: at least one button has
    // to be hidden.
    EXPECT_GT(overflowing, 0);
}

// The state of the view and bar a row of the table is given in.
enum class State { Empty, Channels, FileRecords, Running, Paused, Zoomed };

struct ButtonCase {
    const char* name;
    State state;
    // Pairs of command id and expected state. A row names just the commands its state is about,
    // and the others are not looked at.
    std::vector<std::pair<int, bool>> enabled;
    std::vector<std::pair<int, bool>> checked;
};

class ToolbarStates : public PlotView, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ToolbarStates, EveryButtonFollowsItsRule)
{
    const ButtonCase& c = GetParam();
    switch (c.state) {
    case State::Empty: view->ResetChannels(); break;
    case State::Channels: Feed(800); break;
    case State::FileRecords:
        // Ten packets are less than a screen, so paging earlier stays disabled. Record 2 of 3 has
        // a neighbour on both sides, which enables the previous and the next record alike.
        Feed(10);
        view->m_nRecord = 2;
        view->m_nRecordCount = 3;
        break;
    case State::Running: view->m_bRunning = 1; break;
    case State::Paused:
        view->m_bRunning = 1;
        view->m_bPaused = 1;
        break;
    case State::Zoomed:
        // Box zoom is on to begin with, as the checked list of the Empty row shows, so giving the
        // command once switches it off.
        bar->OnCommand(32804); // box zoom off
        bar->m_bDeleteLocked = 1;
        break;
    }
    // The states above are mostly set straight into the fields, which does not touch the actions,
    // so the bar has to bring them up to date before they are read.
    bar->UpdateToolBar();
    for (const auto& [id, on] : c.enabled) {
        CCmdUI ui(id);
        EXPECT_TRUE(bar->OnUpdateCommand(id, ui)) << id;
        // The rule's answer and the action's state are compared separately: the first tests the
        // rule, the second that the update has reached the button.
        EXPECT_EQ(on, ui.IsEnabled()) << id;
        EXPECT_EQ(on, bar->CommandAction(id)->isEnabled()) << id;
    }
    for (const auto& [id, on] : c.checked)
        EXPECT_EQ(on, bar->CommandAction(id)->isChecked()) << id;
    view->m_bRunning = 0;
}

// Drives are offline throughout: run and the fault waveform stay disabled.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolbarStates,
    ::testing::Values(
        ButtonCase{"Empty",
                   State::Empty,
                   {{32797, false}, {32798, false}, {32799, false}, {32800, false}, {32801, false}, {32802, false},
                    {32803, false}, {32804, true},  {32805, true},  {32806, false}, {32807, true},  {32808, false},
                    {32809, false}, {32810, false}, {32811, false}, {32844, true},  {32845, true},  {32907, true},
                    {32906, true},  {32908, true},  {32846, true},  {32914, false}},
                   {{32804, true}, {32846, false}}},
        ButtonCase{"Channels",
                   State::Channels,
                   {{32797, false},
                    {32798, false},
                    {32799, false},
                    {32801, true},
                    {32802, false},
                    {32808, true},
                    {32809, true},
                    {32810, true},
                    {32811, false}},
                   {}},
        ButtonCase{"FileRecords", State::FileRecords, {{32800, true}, {32803, true}, {32801, false}}, {}},
        ButtonCase{"Running",
                   State::Running,
                   {{32797, false},
                    {32798, true},
                    {32799, true},
                    {32800, false},
                    {32801, false},
                    {32802, false},
                    {32803, false},
                    {32844, false},
                    {32907, false},
                    {32906, false},
                    {32914, false},
                    {32845, true}},
                   {}},
        ButtonCase{"Paused", State::Paused, {{32798, false}, {32799, true}}, {}},
        ButtonCase{"BoxZoomOffDeleteLocked", State::Zoomed, {{32804, true}, {32808, false}}, {{32804, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- printing -------------------------------------------------------------------------------------

class PrintedPage : public PlotView {
protected:
    void SetUp() override
    {
        PlotView::SetUp();
        // With the channel from the base class this makes three. They are added before the feed,
        // because packets go just to channels in use at that time.
        AddShownChannel(1);
        AddShownChannel(2);
        Feed(400);
    }
    // Takes the place of the print dialog: it directs the printer to a PDF file and returns true,
    // as if the user had accepted.
    static bool AcceptPdf(QPrinter& printer, QWidget*)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(s_pdf);
        return true;
    }
    // Static because the hook is a plain function pointer and cannot carry the path. The test sets
    // it before it gives the command.
    static QString s_pdf;
};
QString PrintedPage::s_pdf;

TEST_F(PrintedPage, APageTwoThousandUnitsWideIsDrawn1090WideWithTheLegendBelowThreeChannels)
{
    const QRect screenPlot = view->m_rcPlot;
    const tagTrendRect trendPlot = Plot();
    QImage page(2000, 700, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter dc(&page);
    view->DrawPage(&dc, QRect(0, 0, 2000, 700), true);
    // Ends the painting so that the image can be read. The trend remains in its printing state
    // until OnEndPrinting, which is called further down.
    dc.end();
    EXPECT_EQ(1, view->Trend().IsPrinting());
    EXPECT_EQ(QRect(0, 0, 1090, 700), view->m_rcPrint);
    const int line = view->LegendLineHeight();
    // The legend is five text lines and ten units high and stands at the foot of the page. Its top
    // also fixes the plot's bottom, 26 units above it.
    const int legendTop = 700 - 5 * line - 10;
    EXPECT_EQ(legendTop, view->GetLegendTop());
    // The plot from 109 to 981: its colour inside, the page's outside the frame.
    const int y = 31 + 5;
    const QColor plotColour = TrendColor(GetOsciColor1());
    const QColor pageColour = TrendColor(GetOsciColor2());
    // Samples a few units to either side of the plot's edges at 109 and 981, leaving room for the
    // frame line between them.
    EXPECT_EQ(plotColour, page.pixelColor(115, y));
    EXPECT_EQ(plotColour, page.pixelColor(975, y));
    EXPECT_EQ(pageColour, page.pixelColor(100, y));
    EXPECT_EQ(pageColour, page.pixelColor(990, y));
    // The plot ends 26 units above the legend, so 27 above is its last row and 20 above lies in
    // the strip between the two.
    EXPECT_EQ(plotColour, page.pixelColor(500, legendTop - 27));
    EXPECT_EQ(pageColour, page.pixelColor(500, legendTop - 20));
    // Nothing is drawn beyond 1090 units.
    EXPECT_EQ(QColor(Qt::white), page.pixelColor(1095, 10));
    // The screen keeps its plot.
    EXPECT_EQ(screenPlot, view->m_rcPlot);
    EXPECT_EQ(trendPlot.left, Plot().left);
    EXPECT_EQ(trendPlot.right, Plot().right);
    EXPECT_EQ(trendPlot.bottom, Plot().bottom);
    view->OnEndPrinting();
    EXPECT_EQ(0, view->Trend().IsPrinting());
}

TEST_F(PrintedPage, ThePrintCommandPrintsOneLandscapePageToPdfAndNothingWhileRunning)
{
    s_pdf = Folder() + QStringLiteral("/page.pdf");
    SetOsciPrintDialogFunc(&AcceptPdf);
    const QRect screenPlot = view->m_rcPlot;
    view->m_bRunning = 1;
    // The dialog function would accept at once, so a missing file shows that the command does
    // nothing during a run.
    bar->OnCommand(32906);
    EXPECT_FALSE(QFile::exists(s_pdf));
    view->m_bRunning = 0;
    bar->OnCommand(32906);
    // The hook is taken out before the assertions, which may leave the test early and would
    // otherwise hand it on to the next one.
    SetOsciPrintDialogFunc(nullptr);
    QFile pdf(s_pdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The character after the name is part of the pattern, so that the page tree's "/Type /Pages"
    // is not counted as a page.
    EXPECT_EQ(1, bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page/") +
                     bytes.count("/Type /Page "));
    // Landscape: the media box is wider than high.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());
    EXPECT_EQ(1, view->PagesDrawn());
    EXPECT_EQ(0, view->Trend().IsPrinting());
    EXPECT_EQ(screenPlot, view->m_rcPlot);
    EXPECT_EQ(screenPlot.x(), Plot().left);
}

TEST_F(PrintedPage, ThePreviewCommandShowsThePreviewAloneModalAndEndsWhenItCloses)
{
    // These start with the opposite of the expected values, so a preview that never appears fails
    // the test.
    bool previewShown = false;
    bool dialogShown = true;
    Qt::WindowModality modality = Qt::NonModal;
    int ticks = 0;
    // The command blocks until the preview closes, so the looking is done from a timer inside its
    // event loop. It notes the state once the preview is visible and a page has been drawn, then
    // closes it, which lets the command return.
    std::function<void()> watch = [&] {
        CDlgPrintPre* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CDlgPrintPre*>(w))
                dialog = d;
        if (dialog && dialog->PreviewFrame() && dialog->PreviewFrame()->Window()->isVisible() &&
            view->PagesDrawn() > 0) {
            previewShown = true;
            dialogShown = dialog->isVisible();
            modality = dialog->PreviewFrame()->Window()->windowModality();
            dialog->PreviewFrame()->Close();
            return;
        }
        // Gives up after 500 looks at 20 ms, about ten seconds, and closes the dialog if there is
        // one.
        if (++ticks > 500) { // a preview that never came: the command ends all the same
            if (dialog)
                dialog->reject();
            return;
        }
        QTimer::singleShot(20, watch);
    };
    QTimer::singleShot(0, watch);
    bar->OnCommand(32907); // returns once the preview has closed
    EXPECT_TRUE(previewShown);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(Qt::ApplicationModal, modality);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(nullptr, qobject_cast<CDlgPrintPre*>(w));
}

TEST_F(PrintedPage, ThePreviewDrawsTheSamePageAndClosingItClosesTheDialog)
{
    const QRect screenPlot = view->m_rcPlot;
    // The page the printer prints.
    QPrinter printer(QPrinter::HighResolution);
    view->PreparePrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Folder() + QStringLiteral("/printed.pdf"));
    view->PrintPage(printer);
    // The rectangle of the printed page is kept here, since the preview writes its own into the
    // same member.
    const QRect printed = view->m_rcPrint;

    CDlgPrintPre dialog(nullptr);
    dialog.show();
    // One page has already been counted for the printer, so more than one means that the preview
    // has drawn too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.PreviewFrame() && view->PagesDrawn() > 1; }, 10000));
    EXPECT_EQ(printed, view->m_rcPrint);
    EXPECT_EQ(1, view->Trend().IsPrinting()); // the preview's legend gives the screen's cursors
    EXPECT_EQ(screenPlot, view->m_rcPlot);
    EXPECT_EQ(screenPlot.x(), Plot().left);
    dialog.PreviewFrame()->Close();
    // Closing the preview window closes the dialog through the event loop, so it is awaited; the
    // dialog then ends as rejected and no longer holds a preview.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000));
    EXPECT_EQ(QDialog::Rejected, dialog.result());
    EXPECT_EQ(nullptr, dialog.PreviewFrame());
}

} // namespace

KIVORA_QT_TEST_MAIN()
