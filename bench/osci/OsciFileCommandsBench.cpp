// The plot view's file commands at their largest, on the offscreen platform: a trend file of two
// records of 20 channels with every ring full (1,280,000 samples a channel, about 102 MB of
// samples a record) in a temporary folder,
//   - stepping from record 1 to record 2 (the record read, checked, bound and listed);
//   - saving the shown record as a trend file (.osc, every stored sample);
//   - saving the screen as CSV text with 10 s and 600 s across the plot (20,000 and 1,200,000
//     samples a channel).
// File dialogs answer with a path in the temporary folder; messages are answered by a script, so
// that a failure shows as an error instead of a window.
#include "BenchModels.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "Machine.h"
#include "OsciFileDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int N = OSCI_RING_SAMPLES;
constexpr qint64 kSampleBytes = qint64{N} * 4 * OSCI_CHANNEL_COUNT;

class FixedPath final : public IOsciFileDialog {
public:
    QString path;
    QString Ask(const tagOsciFileRequest&, QWidget*) override { return path; }
};

struct Fixture {
    QTemporaryDir dir;
    CScriptedMessageBox boxes;
    FixedPath files;
    std::unique_ptr<CFormviewOsciView> view;
    std::unique_ptr<CFormviewOsciListBar> bar;
    QString file;
    bool ok = false;

    Fixture()
    {
        SetMessageBoxService(&boxes);
        SetOsciFileDialog(&files);
        ok = benchmodels::LoadShippedModel("KV300");
        view = std::make_unique<CFormviewOsciView>();
        bar = std::make_unique<CFormviewOsciListBar>(view.get()); // starts from an empty channel set
        file = dir.path() + QStringLiteral("/two-records.osc");
        ok = ok && Write();
    }

    // 20 channels of KV300's "Running frequency", every ring full, written as records 1 and 2.
    bool Write()
    {
        CTrend writer;
        COsciChannelSet* set = GetOsciChannelSet();
        set->ResetAll();
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            if (!writer.BindChannelToSignal(QStringLiteral("KV300"), QStringLiteral("1.00"), COMM_TYPE_SERIAL, 12290, 0,
                                            c))
                return false;
            tagOsciChannel& ch = set->aChannel[c];
            ch.szModel = QStringLiteral("KV300");
            ch.szVersion = QStringLiteral("1.00");
            ch.szName = QStringLiteral("Pump\\Running frequency");
            ch.bShown = 1;
            ch.nCommType = COMM_TYPE_SERIAL;
            ch.nRegister = 12290;
            ch.nOrder = c;
            int* ring = GetOsciSampleBuffers()[c];
            for (int k = 0; k < N; ++k)
                ring[k] = (k * 7 + c) % 40000;
        }
        set->nChannelCount = OSCI_CHANNEL_COUNT;
        return writer.WriteTrendFile(file, 1, 0, N - 1, 0) == 0 && writer.WriteTrendFile(file, 2, 0, N - 1, 0) == 0;
    }

    // Record 1 of the file shown, as after opening it.
    bool ShowFirst()
    {
        view->m_bRecordReader = 0;
        return view->LoadTrendFile(file) && view->m_nRecordCount == 2;
    }
};

Fixture& F()
{
    static Fixture* f = new Fixture;
    return *f;
}

void StepToFullRecord(benchmark::State& state)
{
    Fixture& f = F();
    if (!f.ok || !f.ShowFirst()) {
        state.SkipWithError("the trend file could not be prepared");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        f.view->m_nRecord = 1;
        state.ResumeTiming();
        f.view->OnNextRecord();
        if (f.view->m_nRecord != 2 || f.view->Trend().GetFillCount() != N ||
            f.view->Trend().GetRecordedChannelCount() != OSCI_CHANNEL_COUNT)
            state.SkipWithError("record 2 was not shown");
    }
    state.SetBytesProcessed(state.iterations() * kSampleBytes);
}

void SaveAsOsc(benchmark::State& state)
{
    Fixture& f = F();
    if (!f.ok || !f.ShowFirst()) {
        state.SkipWithError("the trend file could not be prepared");
        return;
    }
    f.files.path = f.dir.path() + QStringLiteral("/saved.osc");
    for (auto _ : state) {
        f.view->m_bUnsaved = 1;
        f.view->OnSaveAs();
        if (f.view->m_bUnsaved.load())
            state.SkipWithError("saving failed");
    }
    state.SetBytesProcessed(state.iterations() * kSampleBytes);
    state.counters["file_MB"] = static_cast<double>(QFileInfo(f.files.path).size()) / 1e6;
}

void SaveAsCsv(benchmark::State& state)
{
    Fixture& f = F();
    if (!f.ok || !f.ShowFirst()) {
        state.SkipWithError("the trend file could not be prepared");
        return;
    }
    const int seconds = static_cast<int>(state.range(0));
    f.view->Trend().SetSamplesPerScreen(1000 * seconds * OSCI_PACKET_SAMPLES / OSCI_PACKET_PERIOD);
    f.files.path = f.dir.path() + QStringLiteral("/screen.csv");
    for (auto _ : state) {
        f.view->m_bUnsaved = 1;
        f.view->OnSaveAs();
        if (f.view->m_bUnsaved.load())
            state.SkipWithError("saving failed");
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(f.files.path).size()) / 1e6;
}

} // namespace

BENCHMARK(StepToFullRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveAsOsc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveAsCsv)->Arg(10)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
