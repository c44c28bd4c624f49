/*
 * Finds the pipes that join two loggers, works out their length and sound velocity, and turns a
 * correlation distance along them into a leak result. A pair that already holds a path is used as
 * it stands; otherwise FindPaths searches, and its PathSearchResult carries the path count, the
 * pipes and the chosen ends onward. AddLeakResult walks those ends to the pipe at the distance and
 * hands a filled result to AddResult, which appends it to leakResults. Results can share one
 * reduced curve, which the caller passes in and gets back.
 */
#include "document/PipeNetwork.h"

#include "common/AppSettings.h"
#include "document/BandPassFilterTbl.h"
#include "document/EndGraph.h"
#include "document/FrequencyBandArray.h"
#include "document/PathBlocks.h"
#include "document/PathBranch.h"
#include "document/PathEnumerator.h"
#include "document/PipeDatabase.h"
#include "document/PipeLookup.h"
#include "document/ShortestPathWalk.h"
#include "platform/odbc/DatabaseException.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using tw::document::ChooseBranch;
using tw::document::EndGraph;
using tw::document::PathBlocks;
using tw::document::PathEnumerator;
using tw::document::PipeLookup;
using tw::document::ShortestPathWalk;

// Searches from logger B as the root to logger A as the target. A pair without logger A has no
// target, so only the enumerator serves it. When there is no path the result still names the
// loggers, with a count of 0.
PathSearchResult CPipeNetwork::FindPaths(const CLoggerPair& pair) const
{
    PathSearchResult result;
    result.pair.loggerA = pair.loggerA;
    result.pair.loggerB = pair.loggerB;
    const EndGraph graph(pipes);
    const int root = graph.FindLogger(pair.loggerB);
    const int target = graph.FindLogger(pair.loggerA);
    std::vector<int> branch;
    // Every dead end is found by walking to it.
    if (pair.loggerA.isEmpty()) {
        result.pathCount = PathEnumerator(graph, pair).Count(PathSearchResult::kPathsCounted);
    } else {
        const PathBlocks blocks(graph, root, target);
        result.pathCount = blocks.Count();
        branch = blocks.OnlyPath();
    }
    if (result.pathCount == 0)
        return result;
    // The branch is filled only when logger A is named, so a single path of a pair without one
    // still goes to the enumerator below.
    if (result.pathCount == 1 && !branch.empty()) {
        ChooseBranch(graph, branch, result.chosen, result.pair.path);
        return result;
    }
    if (!pair.loggerA.isEmpty() && ShortestPathWalk(graph, root, target).Find(branch)) {
        ChooseBranch(graph, branch, result.chosen, result.pair.path);
        return result;
    }
    // Reached by pairs without logger A, and by those for which the shortest-path walk returned
    // false. Choose comes before ChosenPipes, since the pipes read are those of the choice.
    PathEnumerator chooser(graph, pair);
    result.chosen = chooser.Choose(result.pathCount);
    result.pair.path = chooser.ChosenPipes();
    return result;
}

// A path stored in the pair wins and no search is made; `search` is then left as the caller passed
// it, so it tells something only about a pair that came without a path.
QList<qint16> CPipeNetwork::PathOf(const CLoggerPair& pair, PathSearchResult* search) const
{
    if (!pair.path.isEmpty())
        return pair.path;
    PathSearchResult found = FindPaths(pair);
    // Copied out before `found` is moved from, as its contents cannot be relied on afterwards.
    const QList<qint16> path = found.pair.path;
    if (search)
        *search = std::move(found);
    return path;
}

float CPipeNetwork::SumOfLengths(const QList<qint16>& path) const
{
    float total = 0;
    // An index outside the list yields a default pipe of length 0 and so adds nothing.
    for (qint16 index : path)
        total += pipes.value(index).length;
    return total;
}

// False leaves `length` untouched. True can still come with a length of 0, when the pipes on the
// path have none.
bool CPipeNetwork::GetPathLength(const CLoggerPair& pair, float& length, PathSearchResult* search) const
{
    const QList<qint16> path = PathOf(pair, search);
    if (path.isEmpty())
        return false;
    length = SumOfLengths(path);
    return true;
}

// Makes every check that can refuse the path before writing its answer: on false, `length`,
// `velocity` and `bands` are as the caller passed them. On success the bands are added to those
// already in `bands`. A `knownBands` map kept between calls spares reading a material twice.
bool CPipeNetwork::GetPathVelocity(const CLoggerPair& pair, float& length, float& velocity, CFrequencyBandArray& bands,
                                   PathSearchResult* search, MaterialBands* knownBands, TablesFault* tablesFault) const
{
    const QList<qint16> path = PathOf(pair, search);
    if (path.isEmpty())
        return false;
    // A pipe whose velocity comes from the tables, which could not give it
    // now, holds a velocity they no longer stand for.
    for (qint16 index : path) {
        const PipeRecord pipe = pipes.value(index);
        // Faults are held by material and diameter range, so one entry applies to each pipe of
        // that combination; a velocity the user typed passes even then.
        const auto fault = m_velocityFaults.find({pipe.materialId, pipe.diameterRangeId});
        if (pipe.velocityFromDatabase && fault != m_velocityFaults.end()) {
            if (tablesFault)
                *tablesFault = fault->second;
            return false;
        }
    }

    MaterialBands ownBands;
    MaterialBands& materialBands = knownBands ? *knownBands : ownBands;
    // The table is opened only when some material on the path is not in the map yet.
    const bool allKnown = std::all_of(path.begin(), path.end(), [&](qint16 index) {
        return materialBands.count(pipes.value(index).materialId) != 0;
    });
    if (!allKnown) {
        CBandPassFilterTbl bandPass;
        try {
            bandPass.Open();
        } catch (const tw::odbc::DatabaseException& exception) {
            const bool told = tw::document::ShowDatabaseException(exception);
            if (tablesFault)
                *tablesFault = {true, tw::document::DatabaseFailureReason(exception), told};
            return false;
        }
        for (qint16 index : path) {
            const int material = pipes.value(index).materialId;
            if (materialBands.count(material) != 0)
                continue;
            // The entry exists from here on, so a second pipe of this material is skipped above,
            // and a refused row is remembered with the bands for later calls that share the map.
            MaterialBandRows& rows = materialBands[material];
            bandPass.AddMaterialBands(material, rows.bands, &rows.refusedRow);
        }
    }
    // Correlated without one of its bands, the pair would place other leaks.
    for (qint16 index : path) {
        const QString& refused = materialBands[pipes.value(index).materialId].refusedRow;
        if (!refused.isEmpty()) {
            if (tablesFault)
                *tablesFault = {false, refused};
            return false;
        }
    }

    const float total = SumOfLengths(path);
    float weighted = 0;
    float sum = 0;
    for (qint16 index : path) {
        const PipeRecord pipe = pipes.value(index);
        // Each pipe counts by its share of the length: 100 at 1200 and 300 at 400 give 0.25 x 1200
        // + 0.75 x 400 = 600, where the plain mean would be 800.
        if (total != 0)
            weighted += pipe.length / total * pipe.soundVelocity;
        sum += pipe.soundVelocity;
        for (const FrequencyBand& band : materialBands[pipe.materialId].bands)
            bands.AddUnique(band);
    }
    length = total;
    // Pipes without length cannot weight their velocities: their plain mean
    // is the best guess.
    velocity = total != 0 ? weighted : sum / float(path.size());
    return true;
}

// Returns the curve to pass in with the next result of the same samples: it is made when the first
// result is placed, and comes back as given when none is. A distance beyond the summed pipes adds
// no result.
std::shared_ptr<const QByteArray> CPipeNetwork::AddLeakResult(const PathSearchResult& search, float distance,
                                                              qintptr source, const QByteArray& label,
                                                              float confidence,
                                                              std::shared_ptr<const QByteArray> curve,
                                                              const float* samples, int sampleCount, bool crossCheck)
{
    if (!search.HasPath())
        return curve;
    const PathSearchResult::Path& path = search.chosen;
    // The pipes as they are now, which may differ from those searched; one
    // lookup for the whole walk, since a scan of every pipe for each step
    // grows with the square of a long path.
    const PipeLookup lookup(pipes);
    float running = 0;
    for (qsizetype i = 0; i + 1 < path.ends.size(); ++i) {
        const qsizetype found = lookup.FirstPipe(path.ends[i], path.ends[i + 1]);
        if (found < 0)
            continue;
        const PipeRecord& pipe = pipes.at(found);
        const float pipeLength = pipe.length;
        running += pipeLength;
        // The first pipe whose far end reaches the distance takes the leak, so a distance exactly
        // on a joint goes to the earlier pipe. With pipes of 50 and 80 and a distance of 70,
        // `running` goes 50, 130, and the offset is 70 - (130 - 80) = 20.
        if (running < distance)
            continue;

        LeakResult result;
        result.distanceFromA = distance;
        result.offset = distance - (running - pipeLength);
        result.pair.loggerA = search.pair.loggerA;
        result.pair.loggerB = search.pair.loggerB;
        result.source = source;
        result.label = label;
        result.confidence = confidence;
        result.pathLength = path.length;
        result.pipe = pipe;
        // The copy's end A is the end nearer logger A.
        if (!(pipe.endA == path.ends[i] && pipe.endB == path.ends[i + 1]))
            std::swap(result.pipe.endA, result.pipe.endB);
        if (!curve) {
            const CAppSettings* settings = GetAppSettings();
            const bool squared = !settings || settings->squareCorrelationCurve;
            curve = std::make_shared<const QByteArray>(
                ReduceWaveform(samples, sampleCount, kCurveWidth, kCurveHeight, squared));
        }
        result.curve = curve;
        AddResult(std::move(result), crossCheck);
        break;
    }
    return curve;
}

void CPipeNetwork::AddResult(LeakResult result, bool crossCheck)
{
    // The network holds no lock: results from correlation workers must be
    // handed to the user-interface thread first.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    // These fields start afresh whatever the caller set. The cross-check comes after the append,
    // so that the list it sees holds the new result.
    result.shown = 1;
    result.recordingCount = 0;
    result.confirmingRecordings = 0;
    result.weak = 0;
    leakResults.append(std::move(result));
    if (crossCheck)
        CrossCheckResults();
}

// Distances are compared exactly, so the caller must pass the value a result holds, not one
// rounded for display. Equal results are all marked; a pair with its loggers swapped does not
// match.
bool CPipeNetwork::MarkResult(const CLoggerPair& pair, float distance, const QByteArray& label, bool clearFirst)
{
    bool any = false;
    for (LeakResult& result : leakResults) {
        // Cleared ahead of the comparison in the same pass, so a matching result still ends up
        // marked.
        if (clearFirst)
            result.marked = 0;
        if (result.pair.loggerA == pair.loggerA && result.pair.loggerB == pair.loggerB && result.label == label &&
            result.distanceFromA == distance) {
            result.marked = 1;
            any = true;
        }
    }
    return any;
}

void CPipeNetwork::ClearResultMarks()
{
    for (LeakResult& result : leakResults)
        result.marked = 0;
}

// Turns samples into pixel rows counted from the top, one byte each. The top bit flags the first
// byte of a column, so `height` must not exceed 127. No samples or no width gives an empty array.
QByteArray CPipeNetwork::ReduceWaveform(const float* samples, int count, int width, int height, bool squared)
{
    if (!samples || count <= 0 || width <= 0)
        return {};
    std::vector<float> values(samples, samples + count);
    if (squared) {
        for (float& value : values)
            value *= value;
    }
    // Zero is kept inside the range, so values of 5 to 6 fill only the top sixth instead of the
    // whole height.
    const float smallest = std::min(0.0f, *std::min_element(values.begin(), values.end()));
    const float largest = std::max(0.0f, *std::max_element(values.begin(), values.end()));
    // A curve of zeros has no range to scale: it is drawn flat at the bottom.
    const float scale = largest > smallest ? float(height) / (largest - smallest) : 0.0f;
    // With height 100 and values from -1 to 3 the scale is 25: 3 lands on row 0, 0 on row 75 and
    // -1 on row 100.
    auto pixel = [&](float value) { return quint8(height - int(std::trunc(scale * (value - smallest)))); };
    const quint8 columnStart = 0x80;

    const float columnsPerSample = float(width) / float(count);
    QByteArray bytes;
    // At 0.25 a column has four samples, as many bytes as the reduced form below writes for it. So
    // 800 samples on 200 columns stay one byte each, while 1600 are reduced to 800 bytes.
    if (columnsPerSample >= 0.25f) {
        // Few samples: one byte each, the first of every column flagged.
        bytes.reserve(count);
        int previousColumn = -1;
        for (int i = 0; i < count; ++i) {
            const int column = int(std::trunc(float(i) * columnsPerSample));
            bytes.append(char(pixel(values[i]) | (column != previousColumn ? columnStart : 0)));
            previousColumn = column;
        }
        return bytes;
    }

    // Many samples: each column drawn as its first sample, its range and its
    // last sample.
    const int capacity = 4 * width + 8;
    bytes.reserve(capacity);
    float position = 0;
    int i = 0;
    // Keeps the output shorter than the input and within the reserved bytes, which allow two
    // columns more than `width`.
    while (i < count && bytes.size() < count - 4 && bytes.size() + 4 <= capacity) {
        const int column = int(std::trunc(position));
        const float first = values[i];
        float low = first;
        float high = first;
        float last = first;
        // Holds at least once, as `column` was taken from this very position, so each round uses
        // up a sample.
        while (i < count && int(std::trunc(position)) == column) {
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
            last = values[i];
            position += columnsPerSample;
            ++i;
        }
        bytes.append(char(pixel(first) | columnStart));
        bytes.append(char(pixel(low)));
        bytes.append(char(pixel(high)));
        bytes.append(char(pixel(last)));
    }
    return bytes;
}
