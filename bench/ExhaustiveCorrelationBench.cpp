// Wall time of a whole exhaustive correlation run: 4, 8 and 16 loggers along
// one main (the pairs that cover every pipe twice: 5, 11 and 23, two
// recording times each), with "Use Multi-thread" off (one cell at a time)
// and on (every row at once, as many cells running as the machine has
// cores).
//
// Run offscreen: QT_QPA_PLATFORM is set to offscreen when not given.

#include "common/AppSettings.h"
#include "correlation/ui/CorrelationRunPool.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "document/PipeDatabase.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/ui/HeadlessMessageService.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QTemporaryDir* g_folder = nullptr;

void ExhaustiveCorrelation(benchmark::State& state)
{
    const int loggers = int(state.range(0));
    const bool multiThread = state.range(1) != 0;
    GetAppSettings()->useMultiThread = multiThread ? 1 : 0;
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;

    CDemoJobMaker::Options options;
    options.chainLoggers = loggers;
    options.leakPipe = 0;
    options.leakOffset = 60.0f;
    const QString path = g_folder->filePath(QStringLiteral("bench%1.twd").arg(loggers));
    QString error;
    if (!CDemoJobMaker(options).Write(path, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    CBellvaneDoc document;
    if (!document.OnOpenDocument(path)) {
        state.SkipWithError("the job cannot be opened");
        return;
    }
    int pairs = 0;
    for (auto _ : state) {
        CExhaustiveCorrelationFrame frame(&document, CExhaustiveCorrelationView::kHighResolution);
        CExhaustiveCorrelationView* view = frame.GetView();
        view->Start();
        while (!view->IsStopped())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        pairs = int(document.GetPipeNetwork().pairList.size());
    }
    state.counters["pairs"] = pairs;
    state.counters["threads"] = multiThread ? CCorrelationRunPool::DefaultLimit() : 1;
}

BENCHMARK(ExhaustiveCorrelation)
    ->ArgsProduct({{4, 8, 16}, {0, 1}})
    ->ArgNames({"loggers", "multithread"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    g_folder = &folder;
    // The pipe-materials data source in a file of the temporary folder,
    // never the user's own.
    qputenv("ODBCINI", QFile::encodeName(folder.filePath(QStringLiteral("odbc.ini"))));
    QString error;
    if (!tw::document::RegisterPipeMaterialsDataSource(QStringLiteral(TW_PROGRAM_DIR "/PipeMaterials.db"), &error)) {
        fprintf(stderr, "cannot register the pipe-materials data source: %s\n", qPrintable(error));
        return 1;
    }
    tw::ui::HeadlessMessageService messages;
    tw::ui::setMessageService(&messages);
    tw::settings::MemoryRegistry registry;
    CAppSettings settings(registry);
    settings.LoadDefaultsAndConfig();
    SetAppSettings(&settings);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetAppSettings(nullptr);
    tw::ui::setMessageService(nullptr);
    return 0;
}
