// The cursors and the legend painted into images (and the legend onto a PDF printer) on the
// offscreen platform. A cursor moved on the window without a full redraw must leave exactly the
// picture a full redraw with the new positions gives.
#include "TrendDrawTestSupport.h"
#include "TrendTestSupport.h"

#include "ModelTexts.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

using namespace trendtest;

namespace {

constexpr COLORREF kMarkPage = 0x303030;
constexpr COLORREF kMarkPlot = 0x000000;
constexpr COLORREF kMarkOutline = 0x0000FF; // the painter's pen for the handles' outline

// Every key's text is the key itself: the headers have widths, as in the program.
class KeyTexts : public IModelTexts {
public:
    QString LoadIniString(const QString& key) const override { return key; }
};

class TrendMarksPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsciState();
        SetModelTexts(&texts);
        trend.ClearAll();
        trend.SetPageColor(kMarkPage);
        trend.SetPlotRect(60, 40, 380, 240, 0, 0, 440, 300); // W 320
        trend.SetCursorOffsets(0, 0, 1);
        window = Background();
    }
    void TearDown() override
    {
        SetModelTexts(nullptr);
        ResetOsciState();
    }

    // The page without cursors: the page colour, the plot in black with a grey stripe and the
    // frame line over the handle strip, so that every cursor pixel lies over something to keep.
    QImage Background() const
    {
        QImage img(440, 300, QImage::Format_RGB32);
        QPainter dc(&img);
        dc.fillRect(img.rect(), TrendColor(kMarkPage));
        dc.fillRect(QRect(60, 40, 321, 202), TrendColor(kMarkPlot));
        dc.fillRect(QRect(60, 100, 321, 20), QColor(90, 140, 200));
        dc.setPen(QColor(200, 200, 0));
        dc.drawLine(57, 37, 383, 37);
        return img;
    }
    void Cursors(QImage& img, int full)
    {
        QPainter dc(&img);
        dc.setPen(TrendColor(kMarkOutline));
        trend.DrawCursors(&dc, full);
    }
    // The pixels of column x inside the plot that differ from the background.
    int ChangedInColumn(const QImage& img, int x) const
    {
        const QImage bg = Background();
        int n = 0;
        for (int y = 40; y <= 241; ++y)
            n += img.pixel(x, y) != bg.pixel(x, y);
        return n;
    }
    static bool Same(const QImage& a, const QImage& b) { return a == b; }

    KeyTexts texts;
    CTrend trend;
    QImage window;
};

TEST_F(TrendMarksPaint, AFullDrawingPutsTwoLinesAndTheHandles)
{
    trend.SetCursorOffsets(40, 60, 1); // A at 100, B at 320
    Cursors(window, 1);
    EXPECT_EQ(ChangedInColumn(window, 100), 202); // top .. bottom + 1
    EXPECT_EQ(ChangedInColumn(window, 320), 202);
    EXPECT_EQ(ChangedInColumn(window, 200), 0);
    // Over black, NOT XOR of yellow gives blue; over the page colour it gives its complement.
    EXPECT_EQ(QColor(window.pixel(100, 60)), QColor(0, 0, 255));
    // The selected handle (A) white, the other cyan, each inside its outline.
    EXPECT_EQ(QColor(window.pixel(100, 33)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(window.pixel(320, 33)), QColor(0, 255, 255));
    trend.SetCursorSelection(0, 1);
    Cursors(window, 0);
    EXPECT_EQ(QColor(window.pixel(100, 33)), QColor(0, 255, 255));
    EXPECT_EQ(QColor(window.pixel(320, 33)), QColor(255, 255, 255));
    // The strip is repainted in the page colour: the frame line over it is gone.
    EXPECT_EQ(QColor(window.pixel(200, 37)), TrendColor(kMarkPage));
}

TEST_F(TrendMarksPaint, MovingACursorByOnePixelEqualsAFullRedraw)
{
    trend.SetCursorOffsets(40, 60, 1);
    Cursors(window, 1);
    for (int step = 0; step < 5; ++step) {
        trend.SetCursorOffsets(41 + step, 60, 1);
        Cursors(window, 0);
        QImage fresh = Background();
        Cursors(fresh, 1);
        ASSERT_TRUE(Same(window, fresh)) << step;
    }
    // Back and forth with B as well, over the stripe and the handles.
    trend.SetCursorOffsets(44, 200, 1);
    Cursors(window, 0);
    QImage fresh = Background();
    Cursors(fresh, 1);
    EXPECT_TRUE(Same(window, fresh));
}

TEST_F(TrendMarksPaint, CoincidingCursorsShowOneLineAndPartingLeavesNoTrace)
{
    trend.SetCursorOffsets(100, 220, 1); // both at x 160
    ASSERT_TRUE(trend.CursorsCoincide());
    Cursors(window, 1);
    EXPECT_EQ(ChangedInColumn(window, 160), 202);
    EXPECT_EQ(QColor(window.pixel(160, 60)), QColor(0, 0, 255));

    trend.SetCursorOffsets(100, 200, 1); // B moves to x 180
    ASSERT_FALSE(trend.CursorsCoincide());
    Cursors(window, 0);
    EXPECT_EQ(ChangedInColumn(window, 160), 202);
    EXPECT_EQ(ChangedInColumn(window, 180), 202);
    QImage fresh = Background();
    Cursors(fresh, 1);
    EXPECT_TRUE(Same(window, fresh));

    // And together again by a move: one line, the other removed.
    trend.SetCursorOffsets(100, 220, 1);
    Cursors(window, 0);
    EXPECT_EQ(ChangedInColumn(window, 160), 202);
    EXPECT_EQ(ChangedInColumn(window, 180), 0);
    fresh = Background();
    Cursors(fresh, 1);
    EXPECT_TRUE(Same(window, fresh));
}

TEST_F(TrendMarksPaint, TheLegendPaintsEveryRowsColourAndTexts)
{
    SetOsciFileView(true);
    for (int c : {0, 3, 7}) {
        tagOsciChannel& ch = UseChannel(c);
        ch.szName = QStringLiteral("signal %1").arg(c);
        ch.crColor = c == 0 ? 0x0000FF : c == 3 ? 0x00FF00 : 0xFF0000;
    }
    GetOsciChannelSet()->aChannel[3].bShown = 0;
    QImage img(800, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter dc(&img);
    QFont font = TrendAxisFont();
    dc.setFont(font);
    dc.setPen(Qt::black);
    trend.DrawLegend(&dc, 250);
    dc.end();

    const QFontMetrics fm(font, &img);
    const tagTrendLegend legend = TrendLegendLayout(TrendLegendState(trend, 250), 18, 70,
                                                    [&](const QString& t) { return fm.horizontalAdvance(t); });
    ASSERT_EQ(legend.swatches.size(), 2u); // channels 0 and 7
    // Every colour rectangle filled with its channel's colour inside the outline; the rows lie
    // where the row height puts them.
    int found = 0;
    for (int y = 250; y < 400; ++y) {
        const QColor c = img.pixel(legend.swatches[0].center().x(), y);
        if (c == QColor(255, 0, 0))
            found |= 1;
        if (c == QColor(0, 0, 255))
            found |= 2;
        EXPECT_NE(c, QColor(0, 255, 0)) << y; // the hidden channel has no row
    }
    EXPECT_EQ(found, 3);
    // The header's name text lies at top + 10 onwards, left of the plot.
    bool text = false;
    for (int y = 260; y < 280 && !text; ++y)
        for (int x = 30; x < 60 && !text; ++x)
            text = QColor(img.pixel(x, y)) != QColor(Qt::white);
    EXPECT_TRUE(text);
}

TEST_F(TrendMarksPaint, OnePagePrintedToPdf)
{
    SetOsciFileView(true);
    tagOsciChannel& ch = UseChannel(0);
    ch.szName = QStringLiteral("speed");
    ch.crColor = 0x0000FF;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("legend.pdf"));
    {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QPainter dc(&printer);
        ASSERT_TRUE(dc.isActive());
        const QRect page = dc.viewport();
        trend.SetPlotRect(page.width() / 8, 60, page.width() * 7 / 8, page.height() / 2, 0, 0, page.width(),
                          page.height());
        dc.setFont(TrendAxisFont());
        dc.setPen(Qt::black);
        trend.DrawCursors(&dc, 1);
        trend.DrawLegend(&dc, page.height() / 2);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 500);
    EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 1);
}

} // namespace
