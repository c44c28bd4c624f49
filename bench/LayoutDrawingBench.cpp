// One screen drawing of a layout of 1,986 pipes (a street grid of 32 x 32
// joins between two loggers, as make-demo-job lays the grid shape) with 0,
// 2,000 and 6,000 leak marks spread over its pipes. Every length label is
// kept clear of the marks; with 6,000 marks a drawing should cost at most
// twice one without.
//
// Run offscreen: QT_QPA_PLATFORM is set to offscreen when not given.

#include "JobBenchProgram.h"

#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"
#include "layout/LayoutRenderer.h"
#include "layout/LayoutStyle.h"
#include "tools/demojob/MeshShape.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kGridPipes = 2000;

void PlaceLogger(CLoggerMap& loggers, const QByteArray& id, int x, int y)
{
    CLoggerData* logger = nullptr;
    loggers.GetOrAddLogger(id, logger);
    logger->onLayout = 1;
    logger->x = x;
    logger->y = y;
}

// Shown results of 70 to 98 % spread over the pipes, each between a fifth
// and four fifths along its pipe.
void AddLeakMarks(CPipeNetwork& network, int count)
{
    const qsizetype pipes = network.pipes.size();
    for (int i = 0; i < count; ++i) {
        LeakResult result;
        result.pipe = network.pipes[(qsizetype(i) * 7) % pipes];
        result.offset = result.pipe.length * float(20 + (i * 37) % 61) / 100.0f;
        result.confidence = float(70 + i % 29);
        result.pathLength = result.pipe.length;
        result.distanceFromA = result.offset;
        result.shown = 1;
        result.pair.loggerA = "1";
        result.pair.loggerB = "2";
        network.leakResults.append(result);
    }
}

void DrawLayoutWithLeakMarks(benchmark::State& state)
{
    CPipeNetwork network;
    CMeshShape::Add(network, CMeshShape::Kind::Grid, kGridPipes, "1", "2", 50.0f);
    CLoggerMap loggers;
    PlaceLogger(loggers, "1", 400, 300);
    PlaceLogger(loggers, "2", 40, 200);
    AddLeakMarks(network, int(state.range(0)));
    CLayoutRenderer renderer(network, loggers, LayoutStyle::FromSettings(GetAppSettings()));
    renderer.SetRecordingItemCount(1);
    const QSize size(480, 360);
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        benchmark::DoNotOptimize(renderer.PaintScreen(painter, QRect(QPoint(0, 0), size)));
    }
    state.counters["pipes"] = double(network.pipes.size());
}
BENCHMARK(DrawLayoutWithLeakMarks)->ArgName("marks")->Arg(0)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return JobBenchProgram::Main(argc, argv);
}
