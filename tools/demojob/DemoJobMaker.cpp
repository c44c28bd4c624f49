#include "DemoJobMaker.h"

#include "document/ui/BellvaneDoc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <random>

namespace {

const QByteArray kJoin = "J0";

// Water mains: cast iron of 100-150 mm at 1250 m/s, ductile iron of
// 150-200 mm at 1300 m/s (the speed of sound in a water-filled pipe of that
// wall, not in the metal). Every velocity is typed, as if measured on site:
// the simulated travel times use exactly these, whatever the pipe-materials
// tables say (they give the cast iron 1250 m/s, the ductile iron 1290 m/s).
constexpr int kDuctileIron = 3;
constexpr int kDuctileIronDiameter = 63;
const QList<CDemoJobMaker::Pipe> kPipes = {
    {"101", "102", 180.0f, CMeshShape::kVelocity, CMeshShape::kMaterialId, CMeshShape::kDiameterId},
    {"102", kJoin, 140.0f, 1300.0f, kDuctileIron, kDuctileIronDiameter},
    {kJoin, "103", 110.0f, 1300.0f, kDuctileIron, kDuctileIronDiameter},
    {kJoin, "104", 160.0f, 1300.0f, kDuctileIron, kDuctileIronDiameter},
};

// Where the demo draws its loggers and the join, in layout units.
const std::map<QByteArray, CLayoutPoint> kTPlaces = {
    {"101", {60, 200}}, {"102", {240, 200}}, {kJoin, {380, 200}}, {"103", {490, 200}}, {"104", {380, 360}},
};

// A main of loggers drawn in a row.
constexpr int kChainSpacing = 150;
// Far longer than any pipe of the T, so no shortest path crosses the mesh.
constexpr float kMeshPipeLength = 500.0f;

// A shaped network's pipes and joins stay within what a network can number.
constexpr int kMostShapePipes = 32000;

// Recordings start an hour apart; a job may hold several days of them.
constexpr int kMostRecordings = 200;

// Peak level of the leak's sound in the recordings, in sample units: loud
// enough to use the 16-bit range, far enough below it never to clip.
constexpr double kLeakLevel = 1500.0;

// Leak noise lies between 150 and 900 Hz, inside the band-pass bands the
// pipe-materials tables give metal pipes. A windowed-sinc filter of 129 taps.
std::vector<double> LeakBandTaps(int sampleRate)
{
    constexpr int taps = 129;
    const double low = 150.0 / sampleRate;
    const double high = 900.0 / sampleRate;
    std::vector<double> weights(taps);
    for (int i = 0; i < taps; ++i) {
        const double m = i - (taps - 1) / 2.0;
        const auto sinc = [m](double f) {
            return m == 0.0 ? 2.0 * f : std::sin(2.0 * std::numbers::pi * f * m) / (std::numbers::pi * m);
        };
        const double blackman = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (taps - 1))
                              + 0.08 * std::cos(4.0 * std::numbers::pi * i / (taps - 1));
        weights[std::size_t(i)] = (sinc(high) - sinc(low)) * blackman;
    }
    return weights;
}

// Band-limited noise of unit standard deviation.
std::vector<double> LeakNoise(std::size_t length, int sampleRate, std::mt19937& generator)
{
    const std::vector<double> taps = LeakBandTaps(sampleRate);
    std::normal_distribution<double> gaussian(0.0, 1.0);
    std::vector<double> white(length + taps.size());
    for (double& value : white)
        value = gaussian(generator);
    std::vector<double> noise(length);
    double energy = 0.0;
    for (std::size_t t = 0; t < length; ++t) {
        double sum = 0.0;
        for (std::size_t i = 0; i < taps.size(); ++i)
            sum += taps[i] * white[t + i];
        noise[t] = sum;
        energy += sum * sum;
    }
    const double scale = energy > 0.0 ? 1.0 / std::sqrt(energy / double(length)) : 0.0;
    for (double& value : noise)
        value *= scale;
    return noise;
}

qint16 ToSample(double value)
{
    return qint16(std::clamp(std::lround(value), -32768L, 32767L));
}

}

CDemoJobMaker::CDemoJobMaker()
    : CDemoJobMaker(Options())
{
}

CDemoJobMaker::CDemoJobMaker(const Options& options)
    : m_options(options)
{
    if (options.chainLoggers < 2) {
        m_pipes = kPipes;
        m_loggerIds = {"101", "102", "103", "104"};
        m_places = kTPlaces;
        return;
    }
    for (int i = 0; i < options.chainLoggers; ++i) {
        const QByteArray id = QByteArray::number(101 + i);
        m_loggerIds.append(id);
        m_places[id] = CLayoutPoint{60 + kChainSpacing * i, 200};
        if (i > 0)
            m_pipes.append({m_loggerIds[i - 1], id, options.chainPipeLength, CMeshShape::kVelocity,
                            CMeshShape::kMaterialId, CMeshShape::kDiameterId});
    }
}

const QList<CDemoJobMaker::Pipe>& CDemoJobMaker::Pipes()
{
    return kPipes;
}

QString CDemoJobMaker::DescribeLeak() const
{
    const Pipe& pipe = m_pipes.value(m_options.leakPipe);
    return QStringLiteral("pipe %1 - %2 at %3 m from %1 (the pipe is %4 m long)")
        .arg(QString::fromLatin1(pipe.endA), QString::fromLatin1(pipe.endB))
        .arg(double(m_options.leakOffset), 0, 'f', 2)
        .arg(double(pipe.length), 0, 'f', 2);
}

QDateTime CDemoJobMaker::FirstRecordingStart()
{
    return CDataConvert::MakeLocalTime(2026, 3, 5, 2, 0, 0);
}

QString CDemoJobMaker::DescribeRecordingTimes() const
{
    QStringList times;
    for (int recording = 0; m_options.withRecordings && recording < m_options.recordingCount; ++recording)
        times << QString::fromLatin1(CDataConvert::FormatDateText(FirstRecordingStart().addSecs(3600 * recording)));
    return times.join(QStringLiteral("; "));
}

// The network is a tree, so relaxing every pipe until nothing changes gives
// the one travel time along the pipes from the leak to each end.
double CDemoJobMaker::TravelTime(const QByteArray& loggerId) const
{
    const Pipe& leaking = m_pipes.value(m_options.leakPipe);
    std::map<QByteArray, double> times;
    times[leaking.endA] = m_options.leakOffset / leaking.velocity;
    times[leaking.endB] = (leaking.length - m_options.leakOffset) / leaking.velocity;
    for (bool changed = true; changed;) {
        changed = false;
        for (const Pipe& pipe : m_pipes) {
            const double step = pipe.length / pipe.velocity;
            for (const auto& [from, to] : {std::pair(pipe.endA, pipe.endB), std::pair(pipe.endB, pipe.endA)}) {
                const auto known = times.find(from);
                if (known == times.end())
                    continue;
                const auto target = times.find(to);
                if (target == times.end() || known->second + step < target->second) {
                    times[to] = known->second + step;
                    changed = true;
                }
            }
        }
    }
    const auto found = times.find(loggerId);
    return found == times.end() ? std::numeric_limits<double>::infinity() : found->second;
}

namespace {

// The pipes from `from` to `to` in the tree, found depth first.
bool PathPipes(const QList<CDemoJobMaker::Pipe>& pipes, const QByteArray& from, const QByteArray& to,
               const QByteArray& cameFrom, QList<int>& path)
{
    if (from == to)
        return true;
    for (int i = 0; i < pipes.size(); ++i) {
        const CDemoJobMaker::Pipe& pipe = pipes[i];
        const QByteArray next = pipe.endA == from ? pipe.endB : (pipe.endB == from ? pipe.endA : QByteArray());
        if (next.isEmpty() || next == cameFrom)
            continue;
        path.append(i);
        if (PathPipes(pipes, next, to, from, path))
            return true;
        path.removeLast();
    }
    return false;
}

}

bool CDemoJobMaker::HasOneVelocity(const QByteArray& first, const QByteArray& second) const
{
    QList<int> path;
    if (!PathPipes(m_pipes, first, second, QByteArray(), path))
        return false;
    return std::all_of(path.begin(), path.end(),
                       [&](int index) { return m_pipes[index].velocity == m_pipes[path.first()].velocity; });
}

bool CDemoJobMaker::Check(QString* error) const
{
    QString problem;
    if (m_options.chainLoggers > 64)
        problem = QStringLiteral("a main holds at most 64 loggers");
    else if (m_options.leakPipe < 0 || m_options.leakPipe >= m_pipes.size())
        problem = QStringLiteral("the leaking pipe must be 0 to %1").arg(m_pipes.size() - 1);
    else if (m_options.leakOffset < 0.0f || m_options.leakOffset > m_pipes[m_options.leakPipe].length)
        problem = QStringLiteral("the leak must lie on its pipe, 0 to %1 m").arg(double(m_pipes[m_options.leakPipe].length));
    else if (m_options.sampleRate < 1000 || m_options.sampleRate > 4800)
        problem = QStringLiteral("the sample rate must be 1000 to 4800 Hz");
    else if (m_options.seconds <= 0.0 || m_options.seconds > 120.0)
        problem = QStringLiteral("a recording lasts more than 0 and at most 120 seconds");
    else if (m_options.recordingCount < 1 || m_options.recordingCount > kMostRecordings)
        problem = QStringLiteral("there are 1 to %1 recordings").arg(kMostRecordings);
    else if (!(m_options.chainPipeLength >= 1.0f && m_options.chainPipeLength <= 2000.0f))
        problem = QStringLiteral("the pipes of a main are 1 to 2000 m long");
    else if (m_options.meshJoins > 100)
        problem = QStringLiteral("a mesh holds at most 100 joins");
    else if (m_options.shape && m_options.chainLoggers != 2)
        problem = QStringLiteral("a shaped network lies between the two loggers of a main");
    else if (m_options.shape && (m_options.shapePipes < 10 || m_options.shapePipes > kMostShapePipes))
        problem = QStringLiteral("a shaped network has 10 to %1 pipes").arg(kMostShapePipes);
    if (!problem.isEmpty() && error)
        *error = problem;
    return problem.isEmpty();
}

void CDemoJobMaker::AddMesh(CPipeNetwork& network) const
{
    const int count = m_options.meshJoins;
    if (count < 2)
        return;
    auto mesh = [](int i) { return PipeEnd(qint16(1 + i)); };
    auto longPipe = [](const PipeEnd& a, const PipeEnd& b) { return CMeshShape::MainPipe(a, b, kMeshPipeLength); };
    for (int i = 0; i < count; ++i) {
        network.joins[qint16(1 + i)] = CLayoutPoint{100 + 20 * i, 320 + 15 * (i % 2)};
        for (int k = i + 1; k < count; ++k)
            network.AddPipe(longPipe(mesh(i), mesh(k)));
    }
    const Pipe& first = m_pipes.front();
    network.AddPipe(longPipe(first.endB == kJoin ? PipeEnd(qint16(0)) : PipeEnd(first.endB), mesh(0)));
    network.AddPipe(longPipe(mesh(count - 1), PipeEnd(m_loggerIds.back())));
}

// The main's pipe laid as the shape, every pipe of the main's material and
// velocity, so that the leak's sound takes the main's time along the
// shortest path.
void CDemoJobMaker::AddShape(CPipeNetwork& network) const
{
    const Pipe& main = m_pipes.front();
    const qsizetype firstPipe = network.pipes.size();
    const int shortest =
        CMeshShape::Add(network, *m_options.shape, m_options.shapePipes, m_loggerIds[0], m_loggerIds[1], 1.0f);
    for (qsizetype i = firstPipe; i < network.pipes.size(); ++i) {
        PipeRecord& pipe = network.pipes[i];
        pipe.length = main.length / float(shortest);
    }
}

bool CDemoJobMaker::Write(const QString& path, QString* error) const
{
    if (!Check(error))
        return false;

    CBellvaneDoc document;
    CLoggerMap& loggers = document.GetLoggerMap();
    CPipeNetwork& network = document.GetPipeNetwork();

    const int sampleCount = int(m_options.seconds * m_options.sampleRate);
    std::map<QByteArray, int> delays;
    int longestDelay = 0;
    for (const QByteArray& id : m_loggerIds) {
        delays[id] = int(std::lround(TravelTime(id) * m_options.sampleRate));
        longestDelay = std::max(longestDelay, delays[id]);
    }

    std::mt19937 generator(m_options.seed);
    std::normal_distribution<double> gaussian(0.0, 1.0);
    const QDateTime firstStart = FirstRecordingStart();
    for (const QByteArray& id : m_loggerIds) {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(id, logger);
        // Firmware 2.00: its recordings need no start correction.
        logger->header.versionDigits = {0, 0, 2, 0};
        if (m_options.withLayout) {
            logger->onLayout = 1;
            logger->x = m_places.at(id).x;
            logger->y = m_places.at(id).y;
        }
    }

    for (int recording = 0; m_options.withRecordings && recording < m_options.recordingCount; ++recording) {
        const std::vector<double> leak = LeakNoise(std::size_t(sampleCount + longestDelay), m_options.sampleRate,
                                                   generator);
        const QDateTime start = firstStart.addSecs(3600 * recording);
        const QByteArray key = CDataConvert::FormatDateText(start);
        for (const QByteArray& id : m_loggerIds) {
            // A logger hears at time t what the leak sent `delay` samples earlier.
            std::vector<qint16> samples(std::size_t(sampleCount), 0);
            for (int t = 0; t < sampleCount; ++t) {
                const double heard = leak[std::size_t(t + longestDelay - delays[id])];
                const double own = m_options.noiseToSignal * gaussian(generator);
                samples[std::size_t(t)] = ToSample(kLeakLevel * (heard + own));
            }
            CRecordingParams params;
            params.recordingNumber = quint8(recording + 1);
            params.softwareClockStart = start;
            params.rtcStart = start;
            params.recordingSamples = quint32(sampleCount);
            params.sampleFrequency = m_options.rateZero ? 0 : quint16(m_options.sampleRate);
            CLoggerData& logger = *loggers.FindLogger(id);
            logger.SetRecording(key, std::make_shared<CRecording>(samples, params, CClockSyncRecord()));
            // The logger still holds the schedule that made its recordings,
            // as far as its slots reach.
            if (recording < CLoggerHeader::kScheduleEntries) {
                logger.header.schedule[std::size_t(recording)] = {
                    quint32(sampleCount), 0, 0, CDataConvert::DivisorToRate16(quint32(m_options.sampleRate)), start};
            }
        }
        loggers.SynchroniseRecordings(key);
    }

    if (m_options.withLayout && m_options.shape) {
        AddShape(network);
    } else if (m_options.withLayout) {
        for (const Pipe& pipe : m_pipes) {
            PipeRecord record;
            record.length = pipe.length;
            record.soundVelocity = pipe.velocity;
            record.materialId = pipe.materialId;
            record.diameterRangeId = pipe.diameterId;
            record.velocityFromDatabase = m_options.velocitiesFromTables ? 1 : 0;
            record.endA = pipe.endA == kJoin ? PipeEnd(qint16(0)) : PipeEnd(pipe.endA);
            record.endB = pipe.endB == kJoin ? PipeEnd(qint16(0)) : PipeEnd(pipe.endB);
            network.AddPipe(record);
        }
        if (m_places.count(kJoin))
            network.joins[0] = m_places.at(kJoin);
        AddMesh(network);
    }

    if (!document.OnSaveDocument(path)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
