/*
 * Wraps a benchmark run in the program state that whole jobs need. Main builds the single object,
 * publishes its temporary folder in g_folder and then runs the benchmarks, so FilePath is meant
 * for code running inside them. The destructor withdraws the global settings and message service
 * before the members behind them go.
 */
#include "JobBenchProgram.h"

#include "document/PipeDatabase.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString g_folder;

}

JobBenchProgram::JobBenchProgram(int& argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(argc, argv);
    qputenv("ODBCINI", QFile::encodeName(m_folder.filePath(QStringLiteral("odbc.ini"))));
    QString error;
    if (!tw::document::RegisterPipeMaterialsDataSource(QStringLiteral(TW_PROGRAM_DIR "/PipeMaterials.db"), &error)) {
        std::fprintf(stderr, "cannot register the pipe-materials data source: %s\n", qPrintable(error));
        return;
    }
    tw::ui::setMessageService(&m_messages);
    m_settings = std::make_unique<CAppSettings>(m_registry);
    m_settings->LoadDefaultsAndConfig();
    SetAppSettings(m_settings.get());
    m_ready = true;
}

JobBenchProgram::~JobBenchProgram()
{
    // After a failed registration neither global was set, so there is nothing to withdraw.
    if (!m_ready)
        return;
    SetAppSettings(nullptr);
    tw::ui::setMessageService(nullptr);
}

int JobBenchProgram::Main(int& argc, char** argv, const std::function<void()>& forgetJobs)
{
    JobBenchProgram program(argc, argv);
    if (!program.m_ready)
        return 1;
    g_folder = program.m_folder.path();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must run before program is destroyed on return, which takes the settings with it.
    if (forgetJobs)
        forgetJobs();
    return 0;
}

QString JobBenchProgram::FilePath(const QString& name)
{
    return g_folder + QLatin1Char('/') + name;
}

CDemoJobMaker::Options JobBenchProgram::PairJobOptions()
{
    CDemoJobMaker::Options options;
    options.chainLoggers = 2;
    options.chainPipeLength = 300.0f;
    options.leakPipe = 0;
    options.leakOffset = 110.0f;
    options.recordingCount = 20;
    options.seconds = 120.0;
    return options;
}
