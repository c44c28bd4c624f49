#include "document/PipeNetwork.h"

#include "common/AppSettings.h"
#include "correlation/FrequencyBandArray.h"
#include "document/BandPassFilterTbl.h"
#include "document/PipeDatabase.h"
#include "platform/odbc/DatabaseException.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A node of the search tree: one logger or join reached from logger B.
struct PathNode
{
    PipeEnd end;
    const PathNode* parent = nullptr;
    std::vector<std::unique_ptr<PathNode>> children;
};

bool isOnBranch(const PipeEnd& end, const PathNode* node)
{
    for (; node; node = node->parent) {
        if (node->end == end)
            return true;
    }
    return false;
}

// Depth-first enumeration of every simple path of enabled pipes from logger
// B. A node's children are found, and the ones that are logger A recorded,
// when the node is expanded; then each child is expanded in turn.
class PathEnumerator
{
public:
    PathEnumerator(const QList<PipeRecord>& pipes, const PipeEnd& target, bool everyDeadEnd)
        : m_pipes(pipes), m_target(target), m_everyDeadEnd(everyDeadEnd)
    {
    }

    QList<const PathNode*> Run(PathNode& root)
    {
        Expand(root);
        return m_found;
    }

private:
    QList<PipeEnd> Neighbours(const PathNode& node) const
    {
        const PipeEnd& excluded = node.parent ? node.parent->end : node.end;
        QList<PipeEnd> neighbours;
        for (const PipeRecord& pipe : m_pipes) {
            if (!pipe.enabled)
                continue;
            if (pipe.endA == node.end && !(pipe.endB == excluded))
                neighbours.append(pipe.endB);
            if (pipe.endB == node.end && !(pipe.endA == excluded))
                neighbours.append(pipe.endA);
        }
        // No path visits an end twice.
        neighbours.removeIf([&node](const PipeEnd& end) { return isOnBranch(end, &node); });
        return neighbours;
    }

    void Expand(PathNode& node)
    {
        const QList<PipeEnd> neighbours = Neighbours(node);
        if (neighbours.isEmpty()) {
            if (m_everyDeadEnd)
                m_found.append(&node);
            return;
        }
        for (const PipeEnd& end : neighbours) {
            auto child = std::make_unique<PathNode>();
            child->end = end;
            child->parent = &node;
            if (end == m_target)
                m_found.append(child.get());
            node.children.push_back(std::move(child));
        }
        for (const auto& child : node.children)
            Expand(*child);
    }

    const QList<PipeRecord>& m_pipes;
    const PipeEnd m_target;
    const bool m_everyDeadEnd;
    QList<const PathNode*> m_found;
};

// The first path with the smallest positive length; path 0 when none has a
// length.
int shortestPath(const QList<PathSearchResult::Path>& paths)
{
    if (paths.isEmpty())
        return -1;
    int best = 0;
    for (int i = 1; i < paths.size(); ++i) {
        const float length = paths[i].length;
        if (length > 0 && (paths[best].length == 0 || length < paths[best].length))
            best = i;
    }
    return best;
}

}

float CPipeNetwork::GetStepsLength(const QList<PipeEnd>& ends) const
{
    float total = 0;
    for (qsizetype i = 0; i + 1 < ends.size(); ++i) {
        float length = 0;
        if (!GetPipeLengthBetween(ends[i], ends[i + 1], length))
            return 0;
        total += length;
    }
    return total;
}

PathSearchResult CPipeNetwork::FindPaths(const CLoggerPair& pair) const
{
    PathSearchResult result;
    result.pair.loggerA = pair.loggerA;
    result.pair.loggerB = pair.loggerB;

    PathNode root;
    root.end = PipeEnd(pair.loggerB);
    const PipeEnd target(pair.loggerA);
    // Without a logger A every dead end reached from B counts as a path.
    PathEnumerator enumerator(pipes, target, pair.loggerA.isEmpty());
    for (const PathNode* found : enumerator.Run(root)) {
        PathSearchResult::Path path;
        for (const PathNode* node = found; node; node = node->parent)
            path.ends.append(node->end);
        path.length = GetStepsLength(path.ends);
        result.paths.append(path);
    }

    result.chosen = shortestPath(result.paths);
    if (result.HasPath()) {
        const QList<PipeEnd>& ends = result.paths[result.chosen].ends;
        for (qsizetype i = 0; i + 1 < ends.size(); ++i) {
            qint16 index = 0;
            if (!FindPipeIndex(ends[i], ends[i + 1], index))
                break;
            result.pair.path.append(index);
        }
    }
    return result;
}

QList<qint16> CPipeNetwork::PathOf(const CLoggerPair& pair, PathSearchResult* search) const
{
    if (!pair.path.isEmpty())
        return pair.path;
    PathSearchResult found = FindPaths(pair);
    const QList<qint16> path = found.pair.path;
    if (search)
        *search = std::move(found);
    return path;
}

float CPipeNetwork::SumOfLengths(const QList<qint16>& path) const
{
    float total = 0;
    for (qint16 index : path)
        total += pipes.value(index).length;
    return total;
}

bool CPipeNetwork::GetPathLength(const CLoggerPair& pair, float& length, PathSearchResult* search) const
{
    const QList<qint16> path = PathOf(pair, search);
    if (path.isEmpty())
        return false;
    length = SumOfLengths(path);
    return true;
}

bool CPipeNetwork::GetPathVelocity(const CLoggerPair& pair, float& length, float& velocity, CFrequencyBandArray& bands,
                                   PathSearchResult* search) const
{
    const QList<qint16> path = PathOf(pair, search);
    if (path.isEmpty())
        return false;

    CBandPassFilterTbl bandPass;
    try {
        bandPass.Open();
    } catch (const tw::odbc::DatabaseException& exception) {
        tw::document::ShowDatabaseException(exception);
        return false;
    }

    const float total = SumOfLengths(path);
    float weighted = 0;
    float sum = 0;
    for (qint16 index : path) {
        const PipeRecord pipe = pipes.value(index);
        if (total != 0)
            weighted += pipe.length / total * pipe.soundVelocity;
        sum += pipe.soundVelocity;
        bandPass.AddMaterialBands(pipe.materialId, bands);
    }
    length = total;
    // Pipes without length cannot weight their velocities: their plain mean
    // is the best guess.
    velocity = total != 0 ? weighted : sum / float(path.size());
    return true;
}

std::shared_ptr<const QByteArray> CPipeNetwork::AddLeakResult(const PathSearchResult& search, float distance,
                                                              qintptr source, const QByteArray& label,
                                                              float confidence,
                                                              std::shared_ptr<const QByteArray> curve,
                                                              const float* samples, int sampleCount, bool crossCheck)
{
    if (!search.HasPath())
        return curve;
    const PathSearchResult::Path& path = search.paths[search.chosen];
    float running = 0;
    for (qsizetype i = 0; i + 1 < path.ends.size(); ++i) {
        float pipeLength = 0;
        if (!GetPipeLengthBetween(path.ends[i], path.ends[i + 1], pipeLength))
            continue;
        running += pipeLength;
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
        qint16 index = 0;
        GetPipeBetween(path.ends[i], path.ends[i + 1], result.pipe, index);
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
    result.shown = 1;
    result.recordingCount = 0;
    result.confirmingRecordings = 0;
    result.weak = 0;
    leakResults.append(std::move(result));
    if (crossCheck)
        CrossCheckResults();
}

bool CPipeNetwork::MarkResult(const CLoggerPair& pair, float distance, const QByteArray& label, bool clearFirst)
{
    bool any = false;
    for (LeakResult& result : leakResults) {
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

QByteArray CPipeNetwork::ReduceWaveform(const float* samples, int count, int width, int height, bool squared)
{
    if (!samples || count <= 0 || width <= 0)
        return {};
    std::vector<float> values(samples, samples + count);
    if (squared) {
        for (float& value : values)
            value *= value;
    }
    const float smallest = std::min(0.0f, *std::min_element(values.begin(), values.end()));
    const float largest = std::max(0.0f, *std::max_element(values.begin(), values.end()));
    // A curve of zeros has no range to scale: it is drawn flat at the bottom.
    const float scale = largest > smallest ? float(height) / (largest - smallest) : 0.0f;
    auto pixel = [&](float value) { return quint8(height - int(std::trunc(scale * (value - smallest)))); };
    const quint8 columnStart = 0x80;

    const float columnsPerSample = float(width) / float(count);
    QByteArray bytes;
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
    while (i < count && bytes.size() < count - 4 && bytes.size() + 4 <= capacity) {
        const int column = int(std::trunc(position));
        const float first = values[i];
        float low = first;
        float high = first;
        float last = first;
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
