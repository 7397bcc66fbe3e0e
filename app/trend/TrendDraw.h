// The oscilloscope page's drawing: grid, frame, time axis, value scales, curves, the cursors and
// the printed page's legend.
//
// Each layer is split in two. A pure part works out what is to be drawn as plain primitives
// (lines, points, label boxes with their text, colour and alignment) from values copied out of
// the trend; tests check it with tables. A thin painting part hands the primitives to a QPainter
// in batches (one drawLines per pen), aliased, with cosmetic pens; tests check it by pixels.
//
// Locks. What a layer needs of the trend (view position, fill count, samples per screen, the
// channel fields and display bounds) is copied in one short hold of the trend lock. The curves
// then read their samples through a reader that takes the lock once per bounded batch (a few
// thousand samples or a few hundred pixel columns), and painting happens with no lock held.
#pragma once

#include "Trend.h"

#include <QFont>
#include <QLine>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

// COLORREF (0x00BBGGRR) as a QColor.
QColor TrendColor(COLORREF colour);

// A text in a box: the box (right and bottom exclusive, as the page counts them), the text, its
// colour and its alignment in the box.
struct tagTrendLabel {
    QRect rect;
    QString text;
    COLORREF color = 0;
    Qt::Alignment align = Qt::AlignLeft;
};

// --- grid and frame ---

// The dotted grid inside the plot: 3 vertical and 7 horizontal lines, none on the edges.
std::vector<QLine> TrendGridLines(const tagTrendRect& plot);
// The frame 3 pixels outside the plot (top, left and right sides) with 8 value divisions of 5 on
// both sides and 4 time divisions of 5 below the plot.
std::vector<QLine> TrendFrameLines(const tagTrendRect& plot);

// --- time axis ---

// What the time labels are made of.
struct tagTrendTimeAxisInput {
    tagTrendRect plot;
    bool bContinuous = false; // an acquisition runs: the right edge shows the clock's time
    int nNowMinute = 0;       // the clock's minute, second and millisecond
    int nNowSecond = 0;
    int nNowMs = 0;
    int nStartMinute = 0; // the start time of the data shown
    int nStartSecond = 0;
    int nStartMs = 0;
    int nViewPos = 0;
    int nPacketPeriod = OSCI_PACKET_PERIOD;
    float fTimePerScreen = 0.0f;
};
// The five labels below the plot, right edge first, then one per division to the left; with a
// caption text, the caption above the plot first of all (the caption text followed by the time
// across the plot).
std::vector<tagTrendLabel> TrendTimeAxisLabels(const tagTrendTimeAxisInput& in, COLORREF textColor, bool withCaption,
                                               const QString& caption);
// The input above, taken from the trend (its position, run state, start time, packet period and
// time per screen in one hold of the trend lock; the clock's time read without it).
tagTrendTimeAxisInput TrendTimeAxisState(const CTrend& trend);

// --- value axes ---

// What a channel's scale is made of: its place in the list, its colour, its display bounds and
// its conversion, with the current value of its first conversion term already read.
struct tagTrendAxisChannel {
    int bUsed = 0;
    int bShown = 0;
    int nOrder = 0;
    COLORREF crColor = 0;
    int nUpper = 0;
    int nLower = 0;
    short sScale = 0;
    int nConvert = 0;
    float fRated = 0.0f;
    int nFullScale = 0;
    int nRatedScale = 0;
    int nTermScale = 0;
    int bTermFactor = 0;
    float fTermFactor = 0.0f;
    bool bTermValue = false; // the term's parameter could be read
    unsigned short nTermValue = 0;
};
// The text of value v on a scale: as the read-outs convert it, in file view with the stored
// rated value; the middle label of an integer scale narrower than 2 is empty; a kind outside 0
// to 6, a zero divisor or an unreadable term give the empty text.
QString TrendAxisLabelText(int v, const tagTrendAxisChannel& channel, bool fileView, bool middle);
// The labels of up to four shown channels in display order, lower bound, middle and upper bound
// each: the first and third on the left of the plot, the second and fourth on the right.
std::vector<tagTrendLabel> TrendValueAxisLabels(const tagTrendRect& plot, const tagTrendAxisChannel* channels,
                                                bool fileView);
// The 20 channels' scale data from the trend: fields and bounds in one hold of the trend lock,
// the term values read after it (they belong to the drives, user interface thread).
std::vector<tagTrendAxisChannel> TrendAxisChannels(const CTrend& trend);

// --- curves ---

// How a channel's samples reach the curves. Indexes are ring indexes (0 to N - 1).
class ITrendSampleReader {
public:
    virtual ~ITrendSampleReader() = default;
    // count samples from index first on; first + count never exceeds the ring.
    virtual void ReadRange(int first, int count, int* out) = 0;
    // The samples at count indexes.
    virtual void ReadAt(const int* indexes, int count, int* out) = 0;
    // Each span reduced to its smallest and largest valid sample (empty where it has none).
    virtual void Reduce(const tagTrendSpan* spans, int count, tagTrendMinMax* out) = 0;
};

// The trend's reader of one channel: through CopySamples, GatherSamples and ReduceSpans (the
// envelopes), one hold of the trend lock per bounded batch.
class CTrendSampleReader : public ITrendSampleReader {
public:
    static constexpr int kRangeBatch = 16384;
    static constexpr int kIndexBatch = 4096;
    static constexpr int kSpanBatch = 256;
    CTrendSampleReader(const CTrend& trend, int channel) : m_trend(trend), m_channel(channel) {}
    void ReadRange(int first, int count, int* out) override;
    void ReadAt(const int* indexes, int count, int* out) override;
    void Reduce(const tagTrendSpan* spans, int count, tagTrendMinMax* out) override;

private:
    const CTrend& m_trend;
    int m_channel;
};

enum class TrendCurveMode {
    None,           // nothing to draw (no data, no width, a bad range, another link type)
    Samples,        // a stream channel with fewer samples than pixels: one segment per pair
    Columns,        // more samples than pixels (and a packet or more per pixel for packets)
    Interpolated,   // a packet channel with fewer samples than pixels: lines between packets
    PacketSegments, // a packet channel with less than a packet per pixel: one segment per pair
};
enum class TrendScreen {
    Straight, // the screen lies within the ring
    Wrapped,  // it reaches back over index 0 of a full ring: on into the previous lap
    Partial,  // it reaches back over index 0 of a ring not yet full: drawn down to index 0
};

// One channel of a frame of curves, as copied under the trend lock.
struct tagTrendCurveChannel {
    int nIndex = 0;
    int nCommType = 0; // 1: stream rules; 0 and 4 (polled over a serial line or Modbus-TCP): packet rules
    int nUpper = 0;
    int nLower = 0;
    int bInvert = 0;
    COLORREF crColor = 0;
    int nLineWidth = 1;
    int nLineStyle = 0;
};

// Everything a frame of curves follows from.
struct tagTrendCurveFrame {
    tagTrendRect plot;
    int nViewPos = 0;
    int nFillCount = 0;
    int nSamplesPerScreen = 0;
    std::vector<tagTrendCurveChannel> channels; // the used and shown channels, in index order
};
// The frame of the trend's current state, in one hold of the trend lock.
tagTrendCurveFrame TrendCurveFrame(const CTrend& trend);

// One channel's curve: the lines drawn with its pen and the single pixels set to its colour.
struct tagTrendCurve {
    int nIndex = 0;
    TrendCurveMode mode = TrendCurveMode::None;
    TrendScreen screen = TrendScreen::Straight;
    std::vector<QLine> lines;
    std::vector<QPoint> points;
};

// The curve of one channel of the frame; reader gives that channel's samples.
tagTrendCurve TrendChannelCurve(const tagTrendCurveFrame& frame, const tagTrendCurveChannel& channel,
                                ITrendSampleReader& reader);
// The curves of every channel of the frame, through the trend's readers.
std::vector<tagTrendCurve> TrendCurves(const CTrend& trend, const tagTrendCurveFrame& frame);

// --- cursors ---

// What the cursors are drawn from: the plot, the offsets, the selection, the lines the window
// shows from the last drawing (GDI end points: the bottom point is not drawn) and the page colour.
struct tagTrendCursorInput {
    tagTrendRect plot;
    int nCursorA = 0;
    int nCursorB = 0;
    int bCoincide = 0;
    int bASelected = 1;
    int bBSelected = 0;
    QPoint drawn[4];
    COLORREF crPage = 0;
};
// One drawing of the cursors: the handle strip repainted in the page colour, the two handles
// (ellipses in their rectangles, white when selected, else cyan), the old lines drawn again to
// remove them, the current lines, and the end points to store as drawn. Lines are in NOT XOR:
// drawing one twice removes it.
struct tagTrendCursorPlan {
    QRect strip;
    COLORREF crPage = 0;
    QRect handleA;
    QRect handleB;
    COLORREF crHandleA = 0;
    COLORREF crHandleB = 0;
    std::vector<QLine> erase;
    std::vector<QLine> draw;
    QPoint drawn[4];
};
inline constexpr COLORREF TREND_HANDLE_COLOR = 0xFFFF00;   // cyan
inline constexpr COLORREF TREND_SELECTED_COLOR = 0xFFFFFF; // white
inline constexpr COLORREF TREND_CURSOR_COLOR = 0x00FFFF;   // yellow
// full: after a full redraw (nothing to remove); else a move on the window as last drawn.
tagTrendCursorPlan TrendCursorPlan(const tagTrendCursorInput& in, bool full);
// The painted pixels of a line between GDI end points (the second one excluded); none for a
// line of no length.
std::vector<QLine> TrendGdiLine(QPoint from, QPoint to);

// --- printed legend ---

// A row of the legend: the channel, its colour, the name whose width counts, and the cells:
// name, last value, value at A, at B, difference, time difference, maximum, minimum, unit.
struct tagTrendLegendRow {
    int nIndex = 0;
    COLORREF crColor = 0;
    QString widthName;
    QString cells[9];
};
struct tagTrendLegendInput {
    tagTrendRect plot;
    tagTrendRect outer;
    int nTop = 0;
    QString headers[10]; // column 0's with its ":"
    std::vector<tagTrendLegendRow> rows;
};
// The laid-out legend: every text in its cell (headers first, then row by row), and the colour
// rectangles of the rows.
struct tagTrendLegend {
    std::vector<tagTrendLabel> cells;
    std::vector<QRect> swatches;
    std::vector<COLORREF> swatchColors;
    QRect columns[10]; // the columns' horizontal extents over the header row
};
using TrendTextWidth = std::function<int(const QString&)>;
// rowHeight: the font's height with its internal leading; digitWidth: the width of "0123456789".
tagTrendLegend TrendLegendLayout(const tagTrendLegendInput& in, int rowHeight, int digitWidth,
                                 const TrendTextWidth& width);
// The legend's texts from the trend: every used and shown channel in index order.
tagTrendLegendInput TrendLegendState(CTrend& trend, int top);

// --- painting ---

// The axis font: "Arial" (a metric-compatible face where Arial is missing), weight 500, at the
// largest pixel size whose cell is at most 15 pixels high. Needs a QGuiApplication.
QFont TrendAxisFont();
// A cosmetic pen of the colour and width; styles 1 to 4 (dash, dot, dash-dot, dash-dot-dot)
// apply at width 1 only, as the stored pen styles do; wider pens draw solid with round ends.
QPen TrendPen(COLORREF colour, int width, int style);
// The grid's pen: dotted, width 1.
QPen TrendDotPen(COLORREF colour);
void PaintTrendLines(QPainter* dc, const std::vector<QLine>& lines, const QPen& pen);
void PaintTrendLabels(QPainter* dc, const std::vector<tagTrendLabel>& labels, const QFont& font);
// The cursors: strip and handles (outlined with the painter's pen), then the lines in NOT XOR
// where the device supports raster operations (an image), else plainly.
void PaintTrendCursors(QPainter* dc, const tagTrendCursorPlan& plan);
// The legend in the painter's font, texts and outlines in the painter's pen.
void PaintTrendLegend(QPainter* dc, const tagTrendLegend& legend);
// The curves in the frame's channel order: each channel's lines with its pen, then its pixels.
void PaintTrendCurves(QPainter* dc, const tagTrendCurveFrame& frame, const std::vector<tagTrendCurve>& curves);
