// The correlation engine's results on a generated job, bit for bit: every
// array a correlation shows or exports, its peaks and confidences, and the
// topography file of a whole exhaustive run, as digests recorded in
// data/CorrelationResults.golden. Work on the engine's speed must leave every
// line as it is. A change meant to alter results records them anew with
// TW_WRITE_GOLDEN=1 in the environment (and says why in its commit).

#include "common/AppSettings.h"
#include "correlation/CorrelationThreadPool.h"
#include "correlation/CorrelationWorker.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/CorrelationInputs.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/PrintGrid.h"
#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ModelTestSupport.h"
#include "document/PipeDatabaseFixture.h"
#include "document/TopographyTextFile.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/TempFolder.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace {

const QString kGoldenFile = QStringLiteral(TW_SOURCE_DIR "/tests/correlation/data/CorrelationResults.golden");

// FNV-1a over the bytes of the values: any changed bit changes the digest.
class Digest
{
public:
    template <typename T>
    Digest& Add(const T* values, std::size_t count)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(values);
        for (std::size_t i = 0; i < count * sizeof(T); ++i) {
            m_value ^= bytes[i];
            m_value *= 0x100000001b3ull;
        }
        return *this;
    }
    template <typename T>
    Digest& Add(const std::vector<T>& values)
    {
        return Add(values.data(), values.size());
    }
    template <typename T>
    Digest& AddValue(T value)
    {
        return Add(&value, 1);
    }
    QByteArray Text() const { return QByteArray::number(qulonglong(m_value), 16).rightJustified(16, '0'); }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ull;
};

// The reverse function of the weighting that correlates both ways; any
// other weighting leaves nothing in it (an array of zeros, or none).
QByteArray ReverseDigest(const std::vector<CComplexValue>& reverse)
{
    const bool any = std::any_of(reverse.begin(), reverse.end(),
                                 [](const CComplexValue& value) { return value.re != 0.0f || value.im != 0.0f; });
    return any ? Digest().Add(reverse).Text() : QByteArray("none");
}

// One correlation's results: what its windows draw, what its peaks export.
QByteArray Describe(const CCrossCorrelator& result)
{
    Digest peaks;
    for (std::size_t j = 0; j < result.GetPeaks().size(); ++j) {
        const CorrelationPeak& peak = result.GetPeaks()[j];
        peaks.AddValue(peak.index).AddValue(peak.value).AddValue(peak.position);
        peaks.AddValue(result.GetFoundPeakConfidence(int(j)));
    }
    Digest display;
    display.Add(result.GetDisplaySpectrum1()).Add(result.GetDisplaySpectrum2());
    Digest levels;
    levels.AddValue(result.GetMeanCorrelationMagnitude()).AddValue(result.GetThresholdLevel(75.0f));
    levels.AddValue(result.GetVelocity());
    const FrequencyBand band = result.GetBand();
    return "band=" + QByteArray::number(band.low) + "-" + QByteArray::number(band.high)
           + " function=" + Digest().Add(result.GetCrossSpectrum()).Text()
           + " reverse=" + ReverseDigest(result.GetReverseCrossSpectrum())
           + " coherence=" + Digest().Add(result.GetCoherence()).Text()
           + " curve=" + Digest().Add(result.GetCorrelationCurve()).Text() + " display=" + display.Text()
           + " peaks=" + QByteArray::number(qulonglong(result.GetPeaks().size())) + ":" + peaks.Text()
           + " levels=" + levels.Text();
}

// The recorded lines by name; TW_WRITE_GOLDEN=1 replaces the file's lines of
// the names given instead of comparing them.
class GoldenLines
{
public:
    GoldenLines()
    {
        QFile file(kGoldenFile);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const int space = line.indexOf(' ');
                if (space > 0)
                    m_lines[line.left(space)] = line.mid(space + 1);
            }
        }
    }

    static bool Writing() { return qEnvironmentVariableIntValue("TW_WRITE_GOLDEN") == 1; }

    void Check(const QByteArray& name, const QByteArray& line)
    {
        if (Writing()) {
            m_lines[name] = line;
            return;
        }
        const auto found = m_lines.find(name);
        ASSERT_NE(found, m_lines.end()) << "no recorded results for " << name.constData();
        EXPECT_EQ(found->second.toStdString(), line.toStdString()) << name.constData();
    }

    void Save() const
    {
        if (!Writing())
            return;
        QFile file(kGoldenFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto& [name, line] : m_lines)
            file.write(name + ' ' + line + '\n');
    }

private:
    std::map<QByteArray, QByteArray> m_lines;
};

class CorrelationIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CAppSettings* settings = GetAppSettings();
        settings->LoadDefaultsAndConfig();
        settings->leakLocationRangeEnable = 1;
        settings->leakLocationRangeFrom = 68;
        settings->leakLocationRangeTo = 100;
    }

    CBellvaneDoc* OpenJob(const CDemoJobMaker::Options& options)
    {
        const QString path = m_folder.filePath(QStringLiteral("job.twd"));
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(path, &error)) << error.toStdString();
        auto* document = new CBellvaneDoc;
        EXPECT_TRUE(document->OnOpenDocument(path));
        document->SetPathName(path, false);
        m_document = document;
        return document;
    }

    void TearDown() override
    {
        m_frame.reset();
        delete m_document.data();
    }

    // Runs the matrix to its end.
    CExhaustiveCorrelationView* RunMatrix()
    {
        m_frame = std::make_unique<CExhaustiveCorrelationFrame>(m_document, CExhaustiveCorrelationView::kHighResolution);
        CExhaustiveCorrelationView* view = m_frame->GetView();
        view->Start();
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->IsStopped(); }, 300000));
        return view;
    }

    // One matrix run's cells, and with one cell at a time its topography
    // file, against the recorded results.
    void CheckMatrix(GoldenLines& golden, int multiThread);

    // Every finished cell by pair and time: its confidences and results.
    static std::map<QByteArray, QByteArray> CellResults(CExhaustiveCorrelationView& view)
    {
        std::map<QByteArray, QByteArray> cells;
        CPrintGrid* grid = view.GetGrid();
        for (int row = 1; row < grid->getRowCount(); ++row) {
            for (int column = 2; column < grid->getColumnCount(); ++column) {
                auto* cell = dynamic_cast<CCorrelationGridCell*>(grid->getCell(row, column));
                if (!cell || !cell->GetResult())
                    continue;
                QByteArray name = "cell:" + cell->GetPair().loggerA + "-" + cell->GetPair().loggerB + "@"
                                  + cell->GetRecordingName();
                name.replace(' ', '_');
                cells[name] = "confidences=" + Digest().Add(cell->GetPeakConfidences()).Text() + " "
                              + Describe(*cell->GetResult());
            }
        }
        return cells;
    }

    tw::test::ScopedModelSettings m_settings;
    tw::test::TempFolder m_folder;
    tw::test::ScopedPipeDatabase m_database;
    QPointer<CBellvaneDoc> m_document;
    std::unique_ptr<CExhaustiveCorrelationFrame> m_frame;
};

// Runs a worker to its end on the test's thread.
CorrelationRunEnd RunToTheEnd(CCorrelationWorker& worker)
{
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<CorrelationRunEnd> result;
    worker.SetNotifications(nullptr, [&](const CorrelationRunEnd& end) {
        std::lock_guard lock(mutex);
        result = end;
        ended.notify_all();
    });
    worker.StartWork();
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return result.has_value(); });
    worker.SetNotifications(nullptr, nullptr);
    return *result;
}

TEST_F(CorrelationIdentityTest, EveryWeightingWindowAndOverlapGivesTheRecordedResults)
{
    // The T of the demo job: pairs on one pipe, across the join and around it.
    OpenJob({});
    struct Setting {
        const char* name;
        float length;
        int mode;
        int overlap;
        int windowType;
        int weighting;
        bool midPeak;
        int attenuation;
        std::vector<FrequencyBand> bands;
        int peakMethod;
    };
    const std::vector<Setting> settings = {
        {"plain", 300.0f, 1, 0, 0, 0, false, 0, {{150, 900}}, 1},
        {"blackman-scot-midpeak", 300.0f, 1, 50, 1, 3, true, 0, {{100, 1200}, {200, 800}}, 0},
        {"hamming-phase-attenuated", 100.0f, 1, 25, 2, 4, false, 2, {{300, 1500}}, 1},
        {"hann-likelihood-low", 100.0f, 0, 75, 3, 5, false, 0, {{150, 900}, {400, 3000}}, 1},
        {"hann-logger1-midpeak", 300.0f, 1, 0, 3, 1, true, 1, {{150, 900}}, 2},
        {"both-directions", 300.0f, 1, 50, 0, 2, false, 0, {{150, 900}}, 1},
        {"likelihood-high", 300.0f, 1, 75, 1, 5, false, 0, {{150, 900}, {250, 700}, {0, 2399}}, 0},
    };
    const std::vector<std::pair<QByteArray, QByteArray>> pairs = {{"101", "102"}, {"102", "103"}, {"104", "101"}};
    GoldenLines golden;
    const CLoggerMap& loggers = m_document->GetLoggerMap();
    for (const auto& [first, second] : pairs) {
        const CLoggerData* logger1 = loggers.FindLogger(first);
        const CLoggerData* logger2 = loggers.FindLogger(second);
        ASSERT_TRUE(logger1 && logger2);
        const QByteArray key = logger1->GetRecordingKeys().front();
        const std::shared_ptr<const CRecording> recording1 = logger1->GetRecording(key);
        const std::shared_ptr<const CRecording> recording2 = logger2->GetRecording(key);
        ASSERT_TRUE(recording1 && recording2);
        const QByteArray pairName = first + "-" + second;
        golden.Check("input:" + pairName,
                     Digest().Add(recording1->GetSamples()).Add(recording2->GetSamples()).Text() + " offsets="
                         + QByteArray::number(recording1->syncStartOffset) + ","
                         + QByteArray::number(recording2->syncStartOffset));
        for (const Setting& setting : settings) {
            CCorrelationWorker worker(setting.mode, setting.overlap, setting.windowType, setting.weighting,
                                      setting.midPeak);
            worker.SetRecordings(AlignedSamples(recording1), AlignedSamples(recording2),
                                 int(recording1->commonUsableLength), float(recording1->params.sampleFrequency));
            worker.SetPipe(setting.length, 1250.0f, false, 2);
            CFrequencyBandArray bands;
            for (const FrequencyBand& band : setting.bands)
                bands.Add(band);
            worker.SetBands(bands);
            worker.SetAttenuationCount(setting.attenuation);
            PeakSettings peaks;
            peaks.peakDetectionMethod = setting.peakMethod;
            peaks.peakDetectionNumberOfPeaks = 4;
            peaks.peakDetectionThreshold = 30;
            worker.SetPeakSettings(peaks);
            const CorrelationRunEnd end = RunToTheEnd(worker);
            QByteArray line = "result=" + QByteArray::number(int(end.result)) + " segments="
                              + QByteArray::number(worker.GetSegmentCount());
            if (end.correlator)
                line += " " + Describe(*end.correlator);
            golden.Check("pair:" + pairName + ":" + setting.name, line);
        }
    }
    golden.Save();
}

// The whole job: every cell's results, and the topography file with the leak
// results placed on the pipes, with one cell at a time (whose cells the
// threads correlate ahead of the walk) and with every row at once, on 1, 3
// and 8 correlation threads.
TEST_F(CorrelationIdentityTest, AWholeMatrixGivesTheRecordedCellsAndTopographyFile)
{
    CDemoJobMaker::Options options;
    options.recordingCount = 3;
    OpenJob(options);
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    GoldenLines golden;
    for (const int threads : {1, 3, 8}) {
        CCorrelationThreadPool::SetSharedThreadCount(threads);
        for (const int multiThread : {0, 1})
            CheckMatrix(golden, multiThread);
    }
    CCorrelationThreadPool::SetSharedThreadCount(0);
    golden.Save();
}

void CorrelationIdentityTest::CheckMatrix(GoldenLines& golden, int multiThread)
{
    GetAppSettings()->useMultiThread = multiThread;
    m_document->GetPipeNetwork().ClearResults();
    CExhaustiveCorrelationView* view = RunMatrix();
    const std::map<QByteArray, QByteArray> cells = CellResults(*view);
    EXPECT_EQ(cells.size(), std::size_t(3 * m_document->GetPipeNetwork().pairList.size())) << multiThread;
    for (const auto& [name, line] : cells)
        golden.Check(name, line);
    if (multiThread)
        return;
    // Leak results arrive in the order cells finish, which only a single
    // cell at a time fixes.
    const QString topography = m_folder.filePath(QStringLiteral("job.twt"));
    ASSERT_TRUE(tw::document::WriteTopographyFile(m_document->GetLoggerMap(), m_document->GetPipeNetwork(),
                                                  topography));
    QFile file(topography);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    golden.Check("topography", Digest().Add(bytes.constData(), std::size_t(bytes.size())).Text() + " lines="
                                   + QByteArray::number(bytes.count('\n')));
}

}
