// Speed of the tree-list core: insertion with table growth, sorted insertion, row rebuilds on
// expansion, sorting and finding.
#include <benchmark/benchmark.h>

#include "TreeListData.h"

namespace {

HTREEITEM Add(TreeListData& d, const QString& text, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTW ins;
    ins.hParent = parent;
    ins.hInsertAfter = after;
    // The mask marks only the text as valid, so the struct's other item fields stay unset.
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = text;
    return d.InsertItem(ins);
}

void BM_InsertLast(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh list for every pass, so growth from an empty table is timed each time, along
        // with the list's destruction.
        TreeListData d;
        d.SetUserDataSize(256);
        for (int i = 0; i < state.range(0); ++i)
            Add(d, QString::number(i), TVI_ROOT, TVI_LAST);
        benchmark::DoNotOptimize(d.GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertLast)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_InsertSorted(benchmark::State& state)
{
    for (auto _ : state) {
        TreeListData d;
        // 7919 is a prime that divides neither count, so the remainders visit each number below
        // the count once, in scattered order: for 1000 they run 0, 919, 838, 757.
        for (int i = 0; i < state.range(0); ++i)
            Add(d, QString::number((i * 7919) % state.range(0)), TVI_ROOT, TVI_SORT);
        benchmark::DoNotOptimize(d.GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertSorted)->Arg(1000)->Arg(3000);

void BM_ExpandCollapse(benchmark::State& state)
{
    TreeListData d;
    HTREEITEM p = 0;
    for (int g = 0; g < 100; ++g) {
        HTREEITEM h = Add(d, QString::number(g), TVI_ROOT, TVI_LAST);
        if (g == 0)
            p = h;
        // Each of the 100 groups gets a hundredth of the argument: 10000 gives 100 children per
        // group.
        for (int i = 0; i < state.range(0) / 100; ++i)
            Add(d, QString::number(i), h, TVI_LAST);
    }
    for (auto _ : state) {
        // Only the first group is toggled; the collapse undoes the expansion, so each pass starts
        // from the same state.
        d.Expand(p, TVE_EXPAND);
        d.Expand(p, TVE_COLLAPSE);
    }
}
BENCHMARK(BM_ExpandCollapse)->Arg(10000)->Arg(100000);

void BM_SortAndFind(benchmark::State& state)
{
    TreeListData d;
    for (int i = 0; i < state.range(0); ++i)
        Add(d, QString::number((i * 7919) % state.range(0)), TVI_ROOT, TVI_LAST);
    TVFIND f;
    f.uFlags = TLF_CHILDREN | TLF_TEXT;
    f.pText = QString::number(state.range(0) - 1);
    for (auto _ : state) {
        // The list is built once, so the first pass sorts scattered rows and later passes the
        // order left before them.
        d.SortChildren(TVI_ROOT, 0);
        benchmark::DoNotOptimize(d.FindItem(TVI_ROOT, f));
    }
}
BENCHMARK(BM_SortAndFind)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
