#include "document/StoreLatchJob.h"

#include "FormatTestSupport.h"
#include "common/AppSettings.h"
#include "document/LoggerJob.h"
#include "document/TextExports.h"

#include <QDir>

namespace {

using namespace tw::document;
using tw::test::FormatTest;

// What the run asks of a logger job: the requests it queues, in order, and
// the outcome the job gives. The link itself is tested with its own engine.
struct JobScript
{
    int outcome = CLoggerJob::kJobDone;
    int refuseRequest = 0;   // a request type that cannot be queued
    QList<int> queued;
    int runs = 0;
};

class ScriptedJob : public CLoggerJob
{
public:
    explicit ScriptedJob(JobScript& script)
        : m_script(script)
    {
    }
    bool IsPortOpen() const override { return true; }
    // These jobs program no schedules.
    void SetStartTime(qint64) override {}
    bool AddRequest(const CLoggerRequest& request) override
    {
        if (request.requestType == m_script.refuseRequest)
            return false;
        m_script.queued.append(request.requestType);
        return true;
    }
    int RunJob(int) override
    {
        ++m_script.runs;
        return m_script.outcome;
    }

private:
    JobScript& m_script;
};

class StoreLatchJob : public FormatTest
{
protected:
    StoreLatchJob()
    {
        GetAppSettings()->exportFolder = QFile::encodeName(folder.path());
        SetLoggerJobMaker([this](CBellvaneDoc*, int, int, int) { return std::make_unique<ScriptedJob>(script); });
        Logger("1001");
    }
    ~StoreLatchJob() override { SetLoggerJobMaker({}); }

    bool CounterFilesWritten() const
    {
        return QFile::exists(folder.filePath(kLoggerCounterFileName))
            && QFile::exists(folder.filePath(kCounterReportFileName));
    }

    JobScript script;
};

TEST_F(StoreLatchJob, QueuesLatchModeRequestsAndReadBack)
{
    GetAppSettings()->sensorType = 2;
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_TRUE(RunStoreLatchJob(nullptr, loggers));
    EXPECT_EQ(script.queued, (QList<int> {10, 11, 12, 1, 9}));
    EXPECT_TRUE(CounterFilesWritten());
    // The temperature table lies beside them, named after the run's start,
    // and nobody was asked for a name.
    const QStringList tables = QDir(folder.path()).entryList({QStringLiteral("Tidewhirl Temperatures *.txt")});
    ASSERT_EQ(tables.size(), 1);
    EXPECT_GE(tables[0], StoreLatchTemperatureFileName(before));
    EXPECT_LE(tables[0], StoreLatchTemperatureFileName(QDateTime::currentDateTime()));
    EXPECT_TRUE(folder.read(tables[0]).startsWith("End Times:"));

    // A second run adds a second line under the one heading.
    EXPECT_TRUE(RunStoreLatchJob(nullptr, loggers));
    const QList<QByteArray> lines = folder.read(kLoggerCounterFileName).split('\n');
    EXPECT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Logger_ID;"));
    EXPECT_EQ(lines[1], lines[2]);
}

TEST_F(StoreLatchJob, SuitcasesArePreparedAfterTheLatch)
{
    GetAppSettings()->sensorType = 3;
    EXPECT_TRUE(RunStoreLatchJob(nullptr, loggers));
    EXPECT_EQ(script.queued, (QList<int> {10, 19, 11, 12, 9}));
}

TEST_F(StoreLatchJob, NothingIsWrittenUnlessTheJobRanWell)
{
    script.outcome = CLoggerJob::kJobFailed;
    EXPECT_FALSE(RunStoreLatchJob(nullptr, loggers));
    EXPECT_EQ(script.runs, 1);
    script.outcome = CLoggerJob::kJobDone;
    script.refuseRequest = 9;
    EXPECT_FALSE(RunStoreLatchJob(nullptr, loggers));
    EXPECT_EQ(script.runs, 1);  // a queue that could not be filled is not run
    SetLoggerJobMaker({});
    EXPECT_FALSE(RunStoreLatchJob(nullptr, loggers));
    EXPECT_FALSE(CounterFilesWritten());
}

}
