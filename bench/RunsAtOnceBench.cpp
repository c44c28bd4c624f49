// Unattended runs side by side on one user's home folder: N runs of
// `Tidewhirl CorrelateExportClose`, each on a job of its own folder, all
// started at once and timed until the last has ended, with the settings
// files and the data source there already from a first round. Beside the
// whole time, the time the runs spent waiting for the suite's locks on the
// shared files, as each run reports it (TW_REPORT_LOCK_WAIT).
//
// TW_BENCH_PROGRAM_DIR names another build's program folder, for a side by
// side measure of another version on the same machine; a version that does
// not report its waits shows none.
//
//   runs_at_once_bench --benchmark_filter=RunsAtOnce/64

#include "tools/demojob/DemoJobMaker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

QString programFolder()
{
    const QString named = qEnvironmentVariable("TW_BENCH_PROGRAM_DIR");
    return named.isEmpty() ? QStringLiteral(TW_PROGRAM_DIR) : named;
}

bool copyInto(const QString& from, const QString& folder)
{
    return QFile::copy(from, folder + u'/' + QFileInfo(from).fileName());
}

// One home folder, one installation of the program and `runs` job folders,
// each with the default demo job and the word files beside it.
class SharedHome
{
public:
    SharedHome(int runs, QString& error)
    {
        const QString program = programFolder();
        const QDir words(program, QStringLiteral("*word.*"));
        for (const char* folder : {"home/.config", "runtime", "program"})
            QDir(m_folder.path()).mkpath(QLatin1String(folder));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        bool ready = copyInto(program + QStringLiteral("/Tidewhirl"), path(QStringLiteral("program")))
                  && copyInto(program + QStringLiteral("/PipeMaterials.db"), path(QStringLiteral("program")));
        const QString job = path(QStringLiteral("job.twd"));
        ready = ready && CDemoJobMaker(CDemoJobMaker::Options()).Write(job, &error);
        for (int run = 0; ready && run < runs; ++run) {
            const QString folder = path(QStringLiteral("job%1").arg(run));
            ready = QDir().mkpath(folder) && QFile::copy(job, folder + QStringLiteral("/job.twd"));
            for (const QFileInfo& word : words.entryInfoList(QDir::Files))
                ready = ready && copyInto(word.filePath(), folder);
            m_jobFolders.append(folder);
        }
        if (!ready && error.isEmpty())
            error = QStringLiteral("cannot install the program and its jobs from %1").arg(program);
    }

    // Starts every run at once and waits for all: the seconds until the
    // last ended and the seconds all waited for locks; below 0, with the
    // reason, when a run failed.
    std::pair<double, double> RunAll(QString& error) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("ODBCINI"), path(QStringLiteral("home/.odbc.ini")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TW_REPORT_LOCK_WAIT"), QStringLiteral("1"));
        std::vector<std::unique_ptr<QProcess>> runs;
        QElapsedTimer timer;
        timer.start();
        for (const QString& folder : m_jobFolders) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setProcessEnvironment(environment);
            runs.back()->setWorkingDirectory(folder);
            runs.back()->start(path(QStringLiteral("program/Tidewhirl")),
                               {QStringLiteral("CorrelateExportClose"), QStringLiteral("job.twd")});
        }
        double waited = 0;
        static const QRegularExpression lockWait(QStringLiteral("^lock wait: ([0-9.]+) s$"),
                                                 QRegularExpression::MultilineOption);
        for (const auto& run : runs) {
            const bool ended = run->waitForFinished(300000);
            const QString errors = QString::fromLocal8Bit(run->readAllStandardError());
            if (!ended || run->exitStatus() != QProcess::NormalExit || run->exitCode() != 0) {
                error = QStringLiteral("a run failed: %1").arg(errors);
                return {-1, 0};
            }
            waited += lockWait.match(errors).captured(1).toDouble();
        }
        return {double(timer.nsecsElapsed()) / 1e9, waited};
    }

private:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    QStringList m_jobFolders;
};

void RunsAtOnce(benchmark::State& state)
{
    QString error;
    const SharedHome home(int(state.range(0)), error);
    // The first round makes the settings files and the data source.
    if (!error.isEmpty() || home.RunAll(error).first < 0) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    double waited = 0;
    for (auto _ : state) {
        const auto [seconds, lockWait] = home.RunAll(error);
        if (seconds < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(seconds);
        waited += lockWait;
    }
    // Seconds of lock waits of all runs of a round, and of one run.
    state.counters["lockWait"] = benchmark::Counter(waited, benchmark::Counter::kAvgIterations);
    state.counters["lockWaitPerRun"] = benchmark::Counter(waited / double(state.range(0)),
                                                          benchmark::Counter::kAvgIterations);
}

}

// Each round is one sample: the median of 5 is the figure, as the time of
// a round varies with the order in which the runs meet the locks.
BENCHMARK(RunsAtOnce)
    ->ArgName("runs")
    ->Arg(32)
    ->Arg(64)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
