// Painting cost of the tree-list widget: a page costs the rows shown, not the rows held.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include "TreeListCtrl.h"

namespace {

void BM_PaintPage(benchmark::State& state)
{
    CTreeListCtrl ctrl(nullptr,
                       WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                           TVS_FULLROWSELECT | TVS_CHECKBOXES,
                       1);
    ctrl.resize(800, 600);
    ctrl.SetExtendedStyle(0x000F0000);
    ctrl.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    for (int c = 1; c < 5; ++c)
        ctrl.InsertColumn(c, QString("Col %1").arg(c), LVCFMT_LEFT, -1);
    for (int i = 0; i < state.range(0); ++i) {
        const HTREEITEM h = ctrl.InsertItem(QString("parameter %1 with a fairly long name").arg(i));
        for (int c = 1; c < 5; ++c)
            ctrl.SetItemText(h, QString::number(i * c), c);
    }
    // One selected row puts the drawing of a selection into the timed page.
    ctrl.SelectItem(ctrl.GetItemOfRow(3), 2);
    for (auto _ : state) {
        // grab() renders the viewport straight into a pixmap, so each pass paints without a shown
        // window or a running event loop.
        QPixmap shot = ctrl.viewport()->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["rows"] = static_cast<double>(ctrl.GetRowCount());
}
// The same 800 by 600 control with 1000 times the rows: near-equal times mean the cost follows the
// page.
BENCHMARK(BM_PaintPage)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so the variable must be
    // set before that; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
