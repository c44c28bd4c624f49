#include "document/PipeNetwork.h"

#include "common/AppSettings.h"
#include "document/FrequencyBandArray.h"
#include "document/BandPassFilterTbl.h"
#include "document/PipeDatabase.h"
#include "platform/odbc/DatabaseException.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace {

// The ends of the enabled pipes as numbers, each with its neighbours in the
// order a search lists them: pipes in index order, for each pipe the far end
// when the node is its end A, then when it is its end B.
class EndGraph
{
public:
    static constexpr int kNone = -1;

    explicit EndGraph(const QList<PipeRecord>& pipes)
    {
        for (qsizetype index = 0; index < pipes.size(); ++index) {
            const PipeRecord& pipe = pipes[index];
            if (!pipe.enabled)
                continue;
            const int a = Add(pipe.endA);
            const int b = Add(pipe.endB);
            // An unconnected end equals nothing: it is reached, but nothing
            // goes on from it and no pipe is found between it and another end.
            if (Comparable(pipe.endA))
                m_neighbours[std::size_t(a)].push_back(b);
            if (Comparable(pipe.endB))
                m_neighbours[std::size_t(b)].push_back(a);
            if (Comparable(pipe.endA) && Comparable(pipe.endB))
                m_firstPipe.try_emplace(StepKey(a, b), index);
        }
    }

    int Count() const { return int(m_ends.size()); }
    const PipeEnd& End(int id) const { return m_ends[std::size_t(id)]; }
    const std::vector<int>& Neighbours(int id) const { return m_neighbours[std::size_t(id)]; }

    // The logger's number; kNone when no enabled pipe reaches it.
    int FindLogger(const QByteArray& name) const { return m_loggers.value(name, kNone); }

    // The index of the first enabled pipe between two ends, in either
    // direction; -1 when none joins them.
    qsizetype FirstPipe(int a, int b) const
    {
        const auto found = m_firstPipe.find(StepKey(a, b));
        return found == m_firstPipe.end() ? -1 : found->second;
    }

private:
    static bool Comparable(const PipeEnd& end) { return end.type == PipeEnd::kLogger || end.type == PipeEnd::kJoin; }
    static quint64 StepKey(int a, int b) { return (quint64(quint32(std::min(a, b))) << 32) | quint32(std::max(a, b)); }

    int Add(const PipeEnd& end)
    {
        if (end.type == PipeEnd::kLogger && m_loggers.contains(end.loggerName))
            return m_loggers.value(end.loggerName);
        if (end.type == PipeEnd::kJoin && m_joins.contains(end.joinId))
            return m_joins.value(end.joinId);
        const int id = Count();
        m_ends.push_back(end);
        m_neighbours.emplace_back();
        if (end.type == PipeEnd::kLogger)
            m_loggers.insert(end.loggerName, id);
        else if (end.type == PipeEnd::kJoin)
            m_joins.insert(end.joinId, id);
        return id;
    }

    std::vector<PipeEnd> m_ends;
    std::vector<std::vector<int>> m_neighbours;
    QHash<QByteArray, int> m_loggers;
    QHash<qint16, int> m_joins;
    std::unordered_map<quint64, qsizetype> m_firstPipe;
};

// The length of every enabled pipe as the search measures its steps: the
// first enabled pipe between two ends.
float StepLength(const QList<PipeRecord>& pipes, const EndGraph& graph, int a, int b)
{
    const qsizetype pipe = graph.FirstPipe(a, b);
    return pipe < 0 ? 0.0f : pipes[pipe].length;
}

// The shortest length from logger A to every end, summed from A's side in
// the order a found path is measured, so that each is exactly the float
// sum the enumeration would get. Adding a length of 0 or more never makes a
// float sum smaller, so the usual shortest-path search is exact here.
std::vector<float> DistancesFromLogger(const QList<PipeRecord>& pipes, const EndGraph& graph, int from)
{
    std::vector<float> distance(std::size_t(graph.Count()), std::numeric_limits<float>::infinity());
    std::vector<bool> settled(std::size_t(graph.Count()), false);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    distance[std::size_t(from)] = 0;
    queue.push({0.0f, from});
    while (!queue.empty()) {
        const int node = queue.top().second;
        queue.pop();
        if (settled[std::size_t(node)])
            continue;
        settled[std::size_t(node)] = true;
        for (int neighbour : graph.Neighbours(node)) {
            if (graph.FirstPipe(node, neighbour) < 0)
                continue;
            const float through = distance[std::size_t(node)] + StepLength(pipes, graph, node, neighbour);
            if (through < distance[std::size_t(neighbour)]) {
                distance[std::size_t(neighbour)] = through;
                queue.push({through, neighbour});
            }
        }
    }
    return distance;
}

// The paths of enabled pipes from logger B to logger A, in the order of a
// depth-first walk from B: when an end is expanded its neighbours are
// listed, those that are logger A found as paths at once, and then each
// other neighbour is walked in turn. No path visits an end twice.
//
// Every simple path of a meshed network is far too many to list, so the
// walk only goes where it can still matter: into an end from which logger A
// can be reached without going back over the branch, and, when the lengths
// allow, not into a branch whose shortest possible completion is already
// longer than the path being looked for. The walk is iterative, so a long
// chain of pipes cannot exhaust the stack.
class PathEnumerator
{
public:
    PathEnumerator(const QList<PipeRecord>& pipes, const EndGraph& graph, const CLoggerPair& pair)
        : m_pipes(pipes), m_graph(graph), m_root(m_graph.FindLogger(pair.loggerB)), m_rootEnd(pair.loggerB),
          m_target(m_graph.FindLogger(pair.loggerA)), m_everyDeadEnd(pair.loggerA.isEmpty()),
          m_onBranch(std::size_t(m_graph.Count()), false), m_seen(std::size_t(m_graph.Count()), 0)
    {
    }

    // How many paths there are, counted up to `limit`.
    int Count(int limit)
    {
        m_countLimit = limit;
        Walk();
        return m_found;
    }

    // The first path, in walk order, with the smallest length above 0; the
    // first path when none has a length above 0. `shortest`, when given, is
    // the smallest length of any path and `fromTarget` each end's shortest
    // length from logger A: the walk then keeps to branches that can still
    // reach that length and ends at the first path that does.
    PathSearchResult::Path Choose(std::optional<float> shortest, std::vector<float> fromTarget)
    {
        m_shortest = shortest;
        m_fromTarget = std::move(fromTarget);
        Walk();
        return m_chosen;
    }

private:
    struct Frame
    {
        std::vector<int> children;
        std::size_t next = 0;
    };

    void Walk()
    {
        if (m_root == EndGraph::kNone) {
            // Logger B touches no enabled pipe: a dead end at once.
            if (m_everyDeadEnd)
                Found({});
            return;
        }
        m_branch = {m_root};
        m_steps = {0.0f};
        m_onBranch[std::size_t(m_root)] = true;
        std::vector<Frame> frames;
        frames.push_back(Expand(m_root));
        while (!frames.empty() && !m_done) {
            Frame& frame = frames.back();
            if (frame.next == frame.children.size()) {
                frames.pop_back();
                m_onBranch[std::size_t(m_branch.back())] = false;
                m_branch.pop_back();
                m_steps.pop_back();
                continue;
            }
            const int child = frame.children[frame.next++];
            // Beyond logger A, or where logger A cannot be reached without
            // going back over the branch, no further path to A lies.
            if (!m_everyDeadEnd && (child == m_target || !CanReachTarget(child)))
                continue;
            if (CannotImprove(child))
                continue;
            m_steps.push_back(StepLength(m_pipes, m_graph, child, m_branch.back()));
            m_branch.push_back(child);
            m_onBranch[std::size_t(child)] = true;
            frames.push_back(Expand(child));
        }
        for (int end : m_branch)
            m_onBranch[std::size_t(end)] = false;
    }

    // Lists the end's neighbours off the branch; a neighbour that is logger
    // A is a path, and so is a dead end when any end will do.
    Frame Expand(int node)
    {
        Frame frame;
        for (int neighbour : m_graph.Neighbours(node)) {
            if (!m_onBranch[std::size_t(neighbour)])
                frame.children.push_back(neighbour);
        }
        if (frame.children.empty() && m_everyDeadEnd)
            Found(m_branch);
        for (int child : frame.children) {
            if (child == m_target && !m_done) {
                m_branch.push_back(child);
                Found(m_branch);
                m_branch.pop_back();
            }
        }
        return frame;
    }

    // Whether no path through `child` can replace the chosen one: its
    // shortest completion to logger A, measured on from there back along
    // the branch, is longer than the length looked for, or no shorter than
    // the best one found.
    bool CannotImprove(int child) const
    {
        if (m_fromTarget.empty() || m_countLimit > 0)
            return false;
        float bound = m_fromTarget[std::size_t(child)] + StepLength(m_pipes, m_graph, child, m_branch.back());
        for (std::size_t i = m_steps.size(); i > 1; --i)
            bound += m_steps[i - 1];
        if (m_shortest)
            return bound > *m_shortest;
        return m_chosen.length > 0 && bound >= m_chosen.length;
    }

    bool CanReachTarget(int from)
    {
        if (m_target == EndGraph::kNone)
            return false;
        ++m_generation;
        m_queue.clear();
        m_queue.push_back(from);
        m_seen[std::size_t(from)] = m_generation;
        for (std::size_t next = 0; next < m_queue.size(); ++next) {
            for (int neighbour : m_graph.Neighbours(m_queue[next])) {
                if (neighbour == m_target)
                    return true;
                if (m_onBranch[std::size_t(neighbour)] || m_seen[std::size_t(neighbour)] == m_generation)
                    continue;
                m_seen[std::size_t(neighbour)] = m_generation;
                m_queue.push_back(neighbour);
            }
        }
        return false;
    }

    // One path, `branch` from the root to the found end (empty for a root
    // that touches no pipe). A later path replaces the chosen one only when
    // its length is above 0 and the chosen one has none or is longer.
    void Found(const std::vector<int>& branch)
    {
        ++m_found;
        if (m_countLimit > 0) {
            m_done = m_found >= m_countLimit;
            return;
        }
        const float length = Length(branch);
        const bool first = m_found == 1;
        const float best = m_chosen.length;
        if (!first && !(length > 0 && (best == 0 || length < best)))
            return;
        m_chosen.ends.clear();
        for (auto id = branch.rbegin(); id != branch.rend(); ++id)
            m_chosen.ends.append(m_graph.End(*id));
        if (branch.empty())
            m_chosen.ends.append(m_rootEnd);
        m_chosen.length = length;
        m_done = m_shortest && length == *m_shortest;
    }

    // Summed from the found end towards the root; 0 when a step has no pipe.
    float Length(const std::vector<int>& branch) const
    {
        float total = 0;
        for (std::size_t i = branch.size(); i > 1; --i) {
            const qsizetype pipe = m_graph.FirstPipe(branch[i - 1], branch[i - 2]);
            if (pipe < 0)
                return 0;
            total += m_pipes[pipe].length;
        }
        return total;
    }

    const QList<PipeRecord>& m_pipes;
    const EndGraph& m_graph;
    const int m_root;
    const PipeEnd m_rootEnd;
    const int m_target;
    const bool m_everyDeadEnd;
    std::vector<bool> m_onBranch;
    std::vector<int> m_branch;
    // The length of each branch step, from its end back to the one before.
    std::vector<float> m_steps;
    // Ends reached by the current reachability test carry its generation.
    std::vector<int> m_seen;
    int m_generation = 0;
    std::vector<int> m_queue;

    int m_countLimit = 0;
    int m_found = 0;
    bool m_done = false;
    std::optional<float> m_shortest;
    std::vector<float> m_fromTarget;
    PathSearchResult::Path m_chosen;
};

// Lengths a shortest-path search can bound: none below 0 and none that is
// not a number.
bool LengthsBoundTheSearch(const QList<PipeRecord>& pipes)
{
    return std::all_of(pipes.begin(), pipes.end(), [](const PipeRecord& pipe) {
        return !pipe.enabled || pipe.length >= 0;
    });
}

}

PathSearchResult CPipeNetwork::FindPaths(const CLoggerPair& pair) const
{
    PathSearchResult result;
    result.pair.loggerA = pair.loggerA;
    result.pair.loggerB = pair.loggerB;
    const EndGraph graph(pipes);
    result.pathCount = PathEnumerator(pipes, graph, pair).Count(PathSearchResult::kPathsCounted);
    if (result.pathCount == 0)
        return result;
    std::optional<float> shortest;
    std::vector<float> fromTarget;
    const int target = graph.FindLogger(pair.loggerA);
    if (target != EndGraph::kNone && LengthsBoundTheSearch(pipes)) {
        fromTarget = DistancesFromLogger(pipes, graph, target);
        const float smallest = fromTarget[std::size_t(graph.FindLogger(pair.loggerB))];
        // A path of length 0 is passed over for a longer one, which the
        // distances cannot name: the walk then only uses them as bounds.
        if (smallest > 0)
            shortest = smallest;
    }
    result.chosen = PathEnumerator(pipes, graph, pair).Choose(shortest, std::move(fromTarget));

    if (result.HasPath()) {
        const QList<PipeEnd>& ends = result.chosen.ends;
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
                                   PathSearchResult* search, MaterialBands* knownBands) const
{
    const QList<qint16> path = PathOf(pair, search);
    if (path.isEmpty())
        return false;

    MaterialBands ownBands;
    MaterialBands& materialBands = knownBands ? *knownBands : ownBands;
    const bool allKnown = std::all_of(path.begin(), path.end(), [&](qint16 index) {
        return materialBands.count(pipes.value(index).materialId) != 0;
    });
    if (!allKnown) {
        CBandPassFilterTbl bandPass;
        try {
            bandPass.Open();
        } catch (const tw::odbc::DatabaseException& exception) {
            tw::document::ShowDatabaseException(exception);
            return false;
        }
        for (qint16 index : path) {
            const int material = pipes.value(index).materialId;
            if (materialBands.count(material) == 0)
                bandPass.AddMaterialBands(material, materialBands[material]);
        }
    }

    const float total = SumOfLengths(path);
    float weighted = 0;
    float sum = 0;
    for (qint16 index : path) {
        const PipeRecord pipe = pipes.value(index);
        if (total != 0)
            weighted += pipe.length / total * pipe.soundVelocity;
        sum += pipe.soundVelocity;
        for (const FrequencyBand& band : materialBands[pipe.materialId])
            bands.AddUnique(band);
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
    const PathSearchResult::Path& path = search.chosen;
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
