#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The link benchmarks time the engine's timers and socket notifiers, which
// need an application object on the thread that runs them.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
