#include "document/PipeNetwork.h"

#include "common/AppSettings.h"
#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

// A node of the pipe tree: a pipe reached from the start pipe through
// shared ends.
struct PipeNode
{
    const PipeRecord& pipe; // the network's, unchanged while the tree lives
    qint16 pipeIndex = 0;
    const PipeNode* parent = nullptr;
};

bool hasLoggerEnd(const PipeRecord& pipe)
{
    return pipe.endA.type == PipeEnd::kLogger || pipe.endB.type == PipeEnd::kLogger;
}

// The layout parts a generated survey sweep is made of, from the settings.
PipeRecord surveySweepPipe()
{
    PipeRecord pipe;
    pipe.enabled = 1;
    pipe.velocityFromDatabase = 1;
    if (const CAppSettings* settings = GetAppSettings()) {
        pipe.diameterRangeId = settings->surveySweepPipeDiameter;
        pipe.materialId = settings->surveySweepPipeMaterial;
        // Both settings are stored as unsigned integers.
        pipe.length = float(quint32(settings->surveySweepPipeLength));
        pipe.soundVelocity = float(quint32(settings->surveySweepPipeSoundVelocity));
    }
    return pipe;
}

QList<QByteArray> loggerIdsInOrder(const CLoggerMap& loggers)
{
    return CLoggerIterator(loggers).GetIds();
}

// Whether pipes that share the end connect through it: a join always does,
// a logger only when loggers are passed or it is on the pass list.
bool connectsThrough(const PipeEnd& shared, bool passLoggers, const QList<QByteArray>* passList)
{
    return shared.type == PipeEnd::kJoin || passLoggers || (passList && passList->contains(shared.loggerName));
}

// The loggers and joins at the ends of the enabled pipes as numbers, each
// with the enabled pipes that touch it in index order. The pipes of all the
// ends lie in one array, end after end, so that a pipe tree copies them at
// once.
class PipeEndIndex
{
public:
    static constexpr int kNone = -1;

    explicit PipeEndIndex(const QList<PipeRecord>& pipes)
    {
        m_endA.reserve(std::size_t(pipes.size()));
        m_endB.reserve(std::size_t(pipes.size()));
        for (const PipeRecord& pipe : pipes) {
            m_endA.push_back(pipe.enabled ? Add(pipe.endA) : kNone);
            m_endB.push_back(pipe.enabled ? Add(pipe.endB) : kNone);
        }
        m_firstPipe.assign(std::size_t(EndCount()) + 1, 0);
        ForEachPipeAtAnEnd([this](int end, int) { ++m_firstPipe[std::size_t(end) + 1]; });
        std::partial_sum(m_firstPipe.begin(), m_firstPipe.end(), m_firstPipe.begin());
        m_pipesAt.resize(std::size_t(m_firstPipe.back()));
        std::vector<int> filled(m_firstPipe.begin(), m_firstPipe.end() - 1);
        ForEachPipeAtAnEnd([&](int end, int pipe) { m_pipesAt[std::size_t(filled[std::size_t(end)]++)] = pipe; });
    }

    // kNone for an unconnected end, which equals no other.
    int EndA(qsizetype pipe) const { return m_endA[std::size_t(pipe)]; }
    int EndB(qsizetype pipe) const { return m_endB[std::size_t(pipe)]; }
    int EndCount() const { return int(m_ends.size()); }
    const PipeEnd& End(int id) const { return *m_ends[std::size_t(id)]; }
    std::span<const int> PipesAt(int end) const
    {
        return std::span(m_pipesAt).subspan(std::size_t(FirstPipeAt(end)),
                                            std::size_t(FirstPipeAt(end + 1) - FirstPipeAt(end)));
    }
    // Every end's pipes, end after end: those of an end start at
    // FirstPipeAt(end) and end where the next end's start.
    const std::vector<int>& PipesAtEnds() const { return m_pipesAt; }
    int FirstPipeAt(int end) const { return m_firstPipe[std::size_t(end)]; }

private:
    // Each enabled pipe at each of its ends; at an end it has twice, once.
    template <typename Visit>
    void ForEachPipeAtAnEnd(Visit visit) const
    {
        for (std::size_t pipe = 0; pipe < m_endA.size(); ++pipe) {
            if (m_endA[pipe] != kNone)
                visit(m_endA[pipe], int(pipe));
            if (m_endB[pipe] != kNone && m_endB[pipe] != m_endA[pipe])
                visit(m_endB[pipe], int(pipe));
        }
    }

    int Add(const PipeEnd& end)
    {
        if (end.type == PipeEnd::kLogger)
            return Add(m_loggers, end.loggerName, end);
        if (end.type == PipeEnd::kJoin)
            return Add(m_joins, end.joinId, end);
        return kNone;
    }

    template <typename Key>
    int Add(QHash<Key, int>& ids, const Key& key, const PipeEnd& end)
    {
        const auto found = ids.constFind(key);
        if (found != ids.constEnd())
            return found.value();
        const int id = EndCount();
        ids.insert(key, id);
        m_ends.push_back(&end);
        return id;
    }

    std::vector<int> m_endA;
    std::vector<int> m_endB;
    std::vector<const PipeEnd*> m_ends; // into the network's pipes
    std::vector<int> m_pipesAt;
    std::vector<int> m_firstPipe; // by end, and one past the last end
    QHash<QByteArray, int> m_loggers;
    QHash<qint16, int> m_joins;
};

// The tree of pipes spreading from one pipe through shared ends, and its
// leaves (the pipes with a logger at an end) in the order they were reached.
// Each node claims its children when it is expanded; the tree is then
// walked depth-first, children in index order. The walk keeps its own stack
// and each end's list of pipes drops the claimed ones as it is read, so a
// tree of any shape costs time in proportion to its pipes. The index is the
// network's, made once for all the trees grown while the pipes stay as
// they are.
class PipeTree
{
public:
    PipeTree(const CPipeNetwork& network, const PipeEndIndex& index, qint16 start, bool passLoggers,
             const QList<QByteArray>* passList)
        : m_network(network), m_index(index), m_unclaimed(m_index.PipesAtEnds()),
          m_unclaimedEnd(std::size_t(m_index.EndCount())), m_passable(std::size_t(m_index.EndCount()), kUnknown),
          m_passLoggers(passLoggers), m_passList(passList), m_visited(std::size_t(network.pipes.size()), false)
    {
        for (int end = 0; end < m_index.EndCount(); ++end)
            m_unclaimedEnd[std::size_t(end)] = m_index.FirstPipeAt(end + 1);
        // Each pipe is in the tree at most once: with room for all, no node
        // ever moves.
        m_nodes.reserve(std::size_t(network.pipes.size()));
        m_visited[std::size_t(start)] = true;
        struct Frame
        {
            std::vector<const PipeNode*> children;
            std::size_t next = 0;
        };
        std::vector<Frame> frames;
        frames.push_back({Expand(NewNode(start, nullptr))});
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.next == frame.children.size()) {
                frames.pop_back();
                continue;
            }
            const PipeNode* child = frame.children[frame.next++];
            frames.push_back({Expand(child)});
        }
    }

    const QList<const PipeNode*>& Leaves() const { return m_leaves; }

    // Length from the leaf up to the root, the root's own pipe left out.
    static float Distance(const PipeNode* leaf)
    {
        float distance = 0;
        for (; leaf && leaf->parent; leaf = leaf->parent)
            distance += leaf->pipe.length;
        return distance;
    }

    // The root's child a leaf's branch starts with; null for the root.
    static const PipeNode* FirstBelowRoot(const PipeNode* leaf)
    {
        if (!leaf->parent)
            return nullptr;
        while (leaf->parent->parent)
            leaf = leaf->parent;
        return leaf;
    }

private:
    enum : qint8 { kUnknown = -1, kClosed = 0, kOpen = 1 };

    const PipeNode* NewNode(qint16 pipe, const PipeNode* parent)
    {
        m_nodes.push_back(PipeNode{m_network.pipes[pipe], pipe, parent});
        return &m_nodes.back();
    }

    // Claims the node's children: the enabled pipes not yet in the tree
    // that the network counts as adjacent to its pipe, in index order.
    std::vector<const PipeNode*> Expand(const PipeNode* node)
    {
        std::vector<int> claimed;
        const int endA = m_index.EndA(node->pipeIndex);
        const int endB = m_index.EndB(node->pipeIndex);
        for (int end : {endA, endB == endA ? PipeEndIndex::kNone : endB}) {
            if (end == PipeEndIndex::kNone || !Passable(end))
                continue;
            // Pipes that stay unclaimed here share end A with the node's
            // pipe through a logger that is not passed: they are kept.
            const auto first = m_unclaimed.begin() + m_index.FirstPipeAt(end);
            int& last = m_unclaimedEnd[std::size_t(end)];
            const auto kept = std::remove_if(first, m_unclaimed.begin() + last, [&](int pipe) {
                if (m_visited[std::size_t(pipe)])
                    return true;
                if (!m_network.ArePipesAdjacent(node->pipeIndex, qint16(pipe), m_passLoggers, m_passList))
                    return false;
                m_visited[std::size_t(pipe)] = true;
                claimed.push_back(pipe);
                return true;
            });
            last = int(kept - m_unclaimed.begin());
        }
        std::sort(claimed.begin(), claimed.end());
        std::vector<const PipeNode*> children;
        children.reserve(claimed.size());
        for (int pipe : claimed)
            children.push_back(NewNode(qint16(pipe), node));
        if (hasLoggerEnd(node->pipe))
            m_leaves.append(node);
        return children;
    }

    // Whether the tree spreads through the end, worked out once per end.
    bool Passable(int end)
    {
        qint8& passable = m_passable[std::size_t(end)];
        if (passable == kUnknown)
            passable = connectsThrough(m_index.End(end), m_passLoggers, m_passList) ? kOpen : kClosed;
        return passable == kOpen;
    }

    const CPipeNetwork& m_network;
    const PipeEndIndex& m_index;
    // The index's pipes at the ends, each end's unclaimed ones kept at the
    // start of its place, up to its unclaimed end.
    std::vector<int> m_unclaimed;
    std::vector<int> m_unclaimedEnd;
    std::vector<qint8> m_passable;
    const bool m_passLoggers;
    const QList<QByteArray>* m_passList;
    std::vector<bool> m_visited;
    std::vector<PipeNode> m_nodes;
    QList<const PipeNode*> m_leaves;
};

// Leaves nearest the root first; of equal distances the first reached.
QList<const PipeNode*> leavesByDistance(const QList<const PipeNode*>& leaves)
{
    std::vector<std::pair<float, const PipeNode*>> measured;
    measured.reserve(std::size_t(leaves.size()));
    for (const PipeNode* leaf : leaves)
        measured.emplace_back(PipeTree::Distance(leaf), leaf);
    std::stable_sort(measured.begin(), measured.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<const PipeNode*> ordered;
    ordered.reserve(leaves.size());
    for (const auto& [distance, leaf] : measured)
        ordered.append(leaf);
    return ordered;
}

// The pipe indices from the leaf up to the root, each once.
void addBranchToPath(const PipeNode* leaf, QList<qint16>& path)
{
    QSet<qint16> listed(path.begin(), path.end());
    for (; leaf; leaf = leaf->parent) {
        if (!listed.contains(leaf->pipeIndex)) {
            listed.insert(leaf->pipeIndex);
            path.append(leaf->pipeIndex);
        }
    }
}

bool isFreeLogger(const PipeEnd& end, const QList<QByteArray>& exclusion)
{
    return end.type == PipeEnd::kLogger && !exclusion.contains(end.loggerName);
}

// The pair for the tree's start pipe: the nearest free logger, then the next
// nearest other one, with the pipes between them. True when both were found.
bool buildPairForPipe(const PipeTree& tree, CLoggerPair& pair, const QList<QByteArray>& exclusion)
{
    pair.path.clear();
    const QList<const PipeNode*> leaves = leavesByDistance(tree.Leaves());

    bool haveA = false;
    bool haveB = false;
    for (const PipeNode* leaf : leaves) {
        const PipeRecord& pipe = leaf->pipe;
        if (isFreeLogger(pipe.endA, exclusion) && isFreeLogger(pipe.endB, exclusion)) {
            pair.loggerA = pipe.endA.loggerName;
            pair.loggerB = pipe.endB.loggerName;
            haveA = haveB = true;
        } else if (isFreeLogger(pipe.endA, exclusion)) {
            pair.loggerA = pipe.endA.loggerName;
            haveA = true;
        } else if (isFreeLogger(pipe.endB, exclusion)) {
            pair.loggerA = pipe.endB.loggerName;
            haveA = true;
        }
        if (haveA) {
            addBranchToPath(leaf, pair.path);
            break;
        }
    }
    if (haveA && !haveB) {
        for (const PipeNode* leaf : leaves) {
            for (const PipeEnd* end : {&leaf->pipe.endA, &leaf->pipe.endB}) {
                if (isFreeLogger(*end, exclusion) && end->loggerName != pair.loggerA) {
                    pair.loggerB = end->loggerName;
                    haveB = true;
                    break;
                }
            }
            if (haveB) {
                addBranchToPath(leaf, pair.path);
                break;
            }
        }
    }
    return haveA && haveB;
}

// Whether the pipe tree from the pipe, spreading through joins only, holds
// a logger beyond each of the pipe's ends: the pipe itself, for a logger at
// that end, or a leaf whose branch leaves the pipe by that end.
bool treeHasLoggersOnBothSides(const CPipeNetwork& network, const PipeEndIndex& index, qint16 start)
{
    const PipeTree tree(network, index, start, false, nullptr);
    const PipeRecord& pipe = network.pipes[start];
    bool sideA = false;
    bool sideB = false;
    for (const PipeNode* leaf : tree.Leaves()) {
        const PipeNode* first = PipeTree::FirstBelowRoot(leaf);
        if (!first) {
            sideA = sideA || pipe.endA.type == PipeEnd::kLogger;
            sideB = sideB || pipe.endB.type == PipeEnd::kLogger;
            continue;
        }
        sideA = sideA || first->pipe.endA == pipe.endA || first->pipe.endB == pipe.endA;
        sideB = sideB || first->pipe.endA == pipe.endB || first->pipe.endB == pipe.endB;
    }
    return sideA && sideB;
}

// The loggers beyond each end of the pipes that are bridges: pipes on no
// loop, whose removal splits their part of the network in two. Loggers
// connect no pipes, so here the network is its joins and, for every pipe
// end that is no join, a point of its own; a pipe tree spreads through the
// joins alone. From a bridge the tree's branches that leave by one end hold
// exactly the pipes of that end's part, so a logger lies beyond that end
// when the end is one, or when a logger's pipe lies in that part: a count
// over one depth-first search of the network tells it for every bridge at
// once. A pipe on a loop needs its own tree, whose first branch can take
// the whole loop and leave the other end bare.
//
// This holds while pipes adjacent through a join are adjacent both ways.
// Two pipes that share a join and a logger are not (the logger, met first
// at one pipe's end A, shuts the other out): a network holding such a pair
// has every pipe checked by its tree.
class BridgeSides
{
public:
    BridgeSides(const QList<PipeRecord>& pipes, const PipeEndIndex& index)
        : m_pipes(pipes), m_pointCount(index.EndCount() + 2 * int(pipes.size())),
          m_childPoint(std::size_t(pipes.size()), kNone)
    {
        if (SharesAJoinAndALogger(index))
            return;
        m_points.reserve(std::size_t(pipes.size()));
        for (qsizetype pipe = 0; pipe < pipes.size(); ++pipe)
            m_points.emplace_back(Point(index, pipe, 0), Point(index, pipe, 1));
        Search();
    }

    // Empty when only the pipe's tree can tell.
    std::optional<bool> LoggersOnBothSides(qsizetype pipe) const
    {
        const int child = m_childPoint[std::size_t(pipe)];
        if (child == kNone)
            return std::nullopt;
        const PipeRecord& record = m_pipes[pipe];
        const auto [pointA, pointB] = m_points[std::size_t(pipe)];
        return LoggerBeyond(record.endA, pointA, child) && LoggerBeyond(record.endB, pointB, child);
    }

private:
    static constexpr int kNone = -1;

    bool SharesAJoinAndALogger(const PipeEndIndex& index) const
    {
        QSet<quint64> joinAndLogger;
        for (qsizetype pipe = 0; pipe < m_pipes.size(); ++pipe) {
            const int endA = index.EndA(pipe);
            const int endB = index.EndB(pipe);
            if (endA == PipeEndIndex::kNone || endB == PipeEndIndex::kNone)
                continue;
            const bool joinA = index.End(endA).type == PipeEnd::kJoin;
            if (joinA == (index.End(endB).type == PipeEnd::kJoin))
                continue;
            const auto [join, logger] = joinA ? std::pair(endA, endB) : std::pair(endB, endA);
            const quint64 key = quint64(quint32(join)) << 32 | quint32(logger);
            if (joinAndLogger.contains(key))
                return true;
            joinAndLogger.insert(key);
        }
        return false;
    }

    // The point of the pipe's end A (`side` 0) or B: its join's number in
    // the index, or past every end's number a point of its own.
    static int Point(const PipeEndIndex& index, qsizetype pipe, int side)
    {
        const int end = side == 0 ? index.EndA(pipe) : index.EndB(pipe);
        if (end != PipeEndIndex::kNone && index.End(end).type == PipeEnd::kJoin)
            return end;
        return index.EndCount() + 2 * int(pipe) + side;
    }

    // A logger lies beyond the end when it is one, or when it is a join
    // whose part holds a logger's pipe.
    bool LoggerBeyond(const PipeEnd& end, int point, int child) const
    {
        if (end.type == PipeEnd::kLogger)
            return true;
        if (end.type != PipeEnd::kJoin)
            return false;
        const int part = m_loggersBelow[std::size_t(child)];
        const int loggers = point == child ? part : m_loggersBelow[std::size_t(m_root[std::size_t(child)])] - part;
        return loggers > 0;
    }

    // One iterative depth-first search over the points: a pipe is a bridge
    // when nothing below its child point reaches back above it, by another
    // pipe, past the pipe's other point.
    void Search()
    {
        std::vector<int> offsets(std::size_t(m_pointCount) + 1, 0);
        for (qsizetype pipe = 0; pipe < m_pipes.size(); ++pipe) {
            if (!m_pipes[pipe].enabled)
                continue;
            ++offsets[std::size_t(m_points[std::size_t(pipe)].first) + 1];
            ++offsets[std::size_t(m_points[std::size_t(pipe)].second) + 1];
        }
        std::partial_sum(offsets.begin(), offsets.end(), offsets.begin());
        // Per point its links: the point at the other end and the pipe.
        std::vector<std::pair<int, int>> links(std::size_t(offsets.back()));
        std::vector<int> filled(offsets.begin(), offsets.end() - 1);
        m_loggersBelow.assign(std::size_t(m_pointCount), 0);
        for (qsizetype pipe = 0; pipe < m_pipes.size(); ++pipe) {
            if (!m_pipes[pipe].enabled)
                continue;
            const auto [a, b] = m_points[std::size_t(pipe)];
            links[std::size_t(filled[std::size_t(a)]++)] = {b, int(pipe)};
            links[std::size_t(filled[std::size_t(b)]++)] = {a, int(pipe)};
            m_loggersBelow[std::size_t(a)] += m_pipes[pipe].endA.type == PipeEnd::kLogger ? 1 : 0;
            m_loggersBelow[std::size_t(b)] += m_pipes[pipe].endB.type == PipeEnd::kLogger ? 1 : 0;
        }

        std::vector<int> order(std::size_t(m_pointCount), kNone);
        std::vector<int> low(std::size_t(m_pointCount), 0);
        std::vector<int> parentPipe(std::size_t(m_pointCount), kNone);
        m_root.assign(std::size_t(m_pointCount), kNone);
        struct Step
        {
            int point;
            int next;
        };
        std::vector<Step> stack;
        int time = 0;
        auto visit = [&](int point, int root, int pipe) {
            order[std::size_t(point)] = low[std::size_t(point)] = time++;
            m_root[std::size_t(point)] = root;
            parentPipe[std::size_t(point)] = pipe;
            stack.push_back({point, offsets[std::size_t(point)]});
        };
        for (int root = 0; root < m_pointCount; ++root) {
            if (order[std::size_t(root)] != kNone)
                continue;
            visit(root, root, kNone);
            while (!stack.empty()) {
                Step& step = stack.back();
                const int point = step.point;
                if (step.next < offsets[std::size_t(point) + 1]) {
                    const auto [next, pipe] = links[std::size_t(step.next++)];
                    if (pipe == parentPipe[std::size_t(point)])
                        continue;
                    if (order[std::size_t(next)] == kNone)
                        visit(next, root, pipe);
                    else
                        low[std::size_t(point)] = std::min(low[std::size_t(point)], order[std::size_t(next)]);
                    continue;
                }
                stack.pop_back();
                if (stack.empty())
                    break;
                const int parent = stack.back().point;
                low[std::size_t(parent)] = std::min(low[std::size_t(parent)], low[std::size_t(point)]);
                m_loggersBelow[std::size_t(parent)] += m_loggersBelow[std::size_t(point)];
                if (low[std::size_t(point)] > order[std::size_t(parent)])
                    m_childPoint[std::size_t(parentPipe[std::size_t(point)])] = point;
            }
        }
    }

    const QList<PipeRecord>& m_pipes;
    const int m_pointCount;
    std::vector<std::pair<int, int>> m_points; // per pipe: the points of end A and end B
    std::vector<int> m_childPoint; // per bridge: its point farther from the search's root; kNone for others
    std::vector<int> m_loggersBelow; // per point: loggers' pipe ends at it and below it in the search
    std::vector<int> m_root; // per point: where the search of its part began
};

}

void CPipeNetwork::BuildSurveySweep(const CLoggerMap& loggers)
{
    const CAppSettings* settings = GetAppSettings();
    if (settings && settings->surveySweepStarLayout)
        BuildSurveySweepStar(loggers);
    else
        BuildSurveySweepChain(loggers);
}

void CPipeNetwork::BuildSurveySweepStar(const CLoggerMap& loggers)
{
    RemoveAllPipes();
    RemoveAllJoins();
    const qint16 join = GetFreeJoinId();
    joins[join] = CLayoutPoint{kSurveySweepJoinX, kSurveySweepJoinY};
    for (const QByteArray& id : loggerIdsInOrder(loggers)) {
        PipeRecord pipe = surveySweepPipe();
        pipe.endA = PipeEnd(id);
        pipe.endB = PipeEnd(join);
        AddPipe(pipe);
    }
}

void CPipeNetwork::BuildSurveySweepChain(const CLoggerMap& loggers)
{
    RemoveAllPipes();
    const QList<QByteArray> ids = loggerIdsInOrder(loggers);
    for (qsizetype i = 0; i + 1 < ids.size(); ++i) {
        PipeRecord pipe = surveySweepPipe();
        pipe.endA = PipeEnd(ids[i]);
        pipe.endB = PipeEnd(ids[i + 1]);
        AddPipe(pipe);
    }
    RemoveAllJoins();
}

bool CPipeNetwork::BuildCorrelationPairs(const CLoggerMap& loggers, bool userLayout)
{
    RemoveDuplicatePipes();
    CollectPassThroughLoggers(loggers);
    PruneDeadEnds();
    const CAppSettings* settings = GetAppSettings();
    const bool allPairs =
        settings && (userLayout ? settings->allLoggerPairsIfPipeLayout : settings->allLoggerPairsIfSurveySweep);
    return allPairs ? BuildAllPairs(loggers) : BuildCoveringPairs();
}

// A pipe is a duplicate when a later enabled pipe holds both its ends: a
// later pipe between the same two ends, or for a pipe from an end to itself,
// any later pipe at that end. Walking back from the last pipe, the later
// pipes are known by the ends they touch and the pairs of ends they join.
void CPipeNetwork::RemoveDuplicatePipes()
{
    const PipeEndIndex index(pipes);
    std::vector<bool> touchedLater(std::size_t(index.EndCount()), false);
    QSet<quint64> joinedLater;
    auto endPair = [](int a, int b) { return quint64(quint32(std::min(a, b))) << 32 | quint32(std::max(a, b)); };
    for (qsizetype i = pipes.size() - 1; i >= 0; --i) {
        const int endA = index.EndA(i);
        const int endB = index.EndB(i);
        if (endA != PipeEndIndex::kNone && endB != PipeEndIndex::kNone) {
            const bool duplicate = endA == endB ? bool(touchedLater[std::size_t(endA)])
                                                : joinedLater.contains(endPair(endA, endB));
            if (duplicate)
                pipes[i].enabled = 0;
            if (endA != endB)
                joinedLater.insert(endPair(endA, endB));
        }
        for (int end : {endA, endB}) {
            if (end != PipeEndIndex::kNone)
                touchedLater[std::size_t(end)] = true;
        }
    }
}

void CPipeNetwork::CollectPassThroughLoggers(const CLoggerMap& loggers)
{
    passThroughLoggers.clear();
    bool anyWithRecordings = false;
    for (const QByteArray& id : loggers.GetStoredIds()) {
        const CLoggerData* logger = loggers.FindLogger(id);
        if (!logger || !logger->onLayout)
            continue;
        if (logger->GetRecordingCount() > 0)
            anyWithRecordings = true;
        else
            passThroughLoggers.append(id);
    }
    // Only loggers with recordings make pairs; when none has any, nothing
    // is passed through either.
    if (!anyWithRecordings)
        passThroughLoggers.clear();
}

namespace {

// The passes of the dead-end pruning, one layer of dead ends each, worked
// through the ends' counts of enabled pipes: a pass looks only at the ends
// the pass before left with one pipe, so a spur of any length costs time in
// proportion to its pipes.
class DeadEndPruning
{
public:
    DeadEndPruning(CPipeList& pipes, const QList<QByteArray>& passThroughLoggers)
        : m_pipes(pipes), m_index(pipes), m_passThrough(passThroughLoggers.begin(), passThroughLoggers.end()),
          m_pipeCount(std::size_t(m_index.EndCount()), 0), m_kind(std::size_t(m_index.EndCount()), kLive),
          m_deadInPass(std::size_t(m_index.EndCount()), 0)
    {
        for (int end = 0; end < m_index.EndCount(); ++end)
            m_kind[std::size_t(end)] = KindOf(m_index.End(end));
        for (qsizetype pipe = 0; pipe < pipes.size(); ++pipe) {
            for (int end : {m_index.EndA(pipe), m_index.EndB(pipe)}) {
                if (end != PipeEndIndex::kNone)
                    ++m_pipeCount[std::size_t(end)];
            }
        }
        for (int end = 0; end < m_index.EndCount(); ++end)
            Consider(end);
    }

    // The pruned count: each disabled pipe counts its dead joins, or when it
    // has none its dead pass-through loggers, so a pipe between two dead
    // joins counts twice.
    qint32 Run()
    {
        qint32 pruned = 0;
        for (int pass = 1; !m_deadEnds.empty(); ++pass) {
            for (int end : m_deadEnds)
                m_deadInPass[std::size_t(end)] = pass;
            std::vector<int> pipes = PipesAt(m_deadEnds);
            m_deadEnds.clear();
            for (int pipe : pipes)
                pruned += DeadEndsOf(pipe, pass);
            for (int pipe : pipes)
                Disable(pipe);
        }
        return pruned;
    }

private:
    enum Kind : qint8 { kLive, kJoin, kPassThrough };

    // Only joins and pass-through loggers lead nowhere when one pipe
    // touches them; any other logger is where a path may end.
    Kind KindOf(const PipeEnd& end) const
    {
        if (end.type == PipeEnd::kJoin)
            return kJoin;
        return m_passThrough.contains(end.loggerName) ? kPassThrough : kLive;
    }

    void Consider(int end)
    {
        if (m_kind[std::size_t(end)] != kLive && m_pipeCount[std::size_t(end)] == 1)
            m_deadEnds.push_back(end);
    }

    // The one enabled pipe at each dead end, each pipe once.
    std::vector<int> PipesAt(const std::vector<int>& deadEnds) const
    {
        std::vector<int> pipes;
        for (int end : deadEnds) {
            for (int pipe : m_index.PipesAt(end)) {
                if (m_pipes.at(pipe).enabled) {
                    pipes.push_back(pipe);
                    break;
                }
            }
        }
        std::sort(pipes.begin(), pipes.end());
        pipes.erase(std::unique(pipes.begin(), pipes.end()), pipes.end());
        return pipes;
    }

    // The pipe's ends that are dead in this pass: its dead joins, or when it
    // has none, its dead pass-through loggers.
    int DeadEndsOf(int pipe, int pass) const
    {
        int joins = 0;
        int loggers = 0;
        for (int end : {m_index.EndA(pipe), m_index.EndB(pipe)}) {
            if (end == PipeEndIndex::kNone || m_deadInPass[std::size_t(end)] != pass)
                continue;
            ++(m_kind[std::size_t(end)] == kJoin ? joins : loggers);
        }
        return joins > 0 ? joins : loggers;
    }

    void Disable(int pipe)
    {
        m_pipes[pipe].enabled = 0;
        for (int end : {m_index.EndA(pipe), m_index.EndB(pipe)}) {
            if (end == PipeEndIndex::kNone)
                continue;
            --m_pipeCount[std::size_t(end)];
            Consider(end);
        }
    }

    CPipeList& m_pipes;
    const PipeEndIndex m_index;
    const QSet<QByteArray> m_passThrough;
    // Ends of enabled pipes at each end: a pipe from an end to itself
    // counts twice there, so it never leaves that end dead.
    std::vector<int> m_pipeCount;
    std::vector<Kind> m_kind;
    std::vector<int> m_deadInPass; // the last pass the end was dead in; 0 for none
    std::vector<int> m_deadEnds; // of the coming pass
};

}

void CPipeNetwork::PruneDeadEnds()
{
    // A join or pass-through logger that only one pipe touches leads
    // nowhere: its pipe cannot lie between two loggers with recordings.
    prunedPipeCount = DeadEndPruning(pipes, passThroughLoggers).Run();
}

bool CPipeNetwork::BuildAllPairs(const CLoggerMap& loggers)
{
    pairList.clear();
    pipeUseCounts.clear();
    if (!HasPipes())
        return false;
    const QList<QByteArray> ids = loggerIdsInOrder(loggers);
    if (ids.size() < 2)
        return false;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        for (qsizetype j = i + 1; j < ids.size(); ++j) {
            CLoggerPair pair;
            pair.loggerA = ids[i];
            pair.loggerB = ids[j];
            pair.path = FindPaths(pair).pair.path;
            if (!pair.path.isEmpty())
                pairList.append(pair);
        }
    }
    return true;
}

bool CPipeNetwork::BuildCoveringPairs()
{
    pairList.clear();
    if (!HasPipes())
        return false;
    pipeUseCounts.clear();
    for (const PipeRecord& pipe : pipes)
        pipeUseCounts.append(pipe.enabled ? 0 : 2);

    const PipeEndIndex index(pipes);
    // The check looks at the pipes alone, which stay as they are here: it is
    // made once, when first needed.
    auto pipesBetweenLoggers = [this, known = std::optional<bool>()]() mutable {
        if (!known)
            known = CheckPipesBetweenLoggers();
        return *known;
    };
    bool keepGoing = true;
    qint16 previousPipe = -1;
    CLoggerPair previousPair;
    qint16 previousCount = 0;
    qint16 pipe = 0;
    while (keepGoing && FindUnderusedPipe(pipe)) {
        CLoggerPair pair;
        bool found = false;
        for (int attempt = 0; attempt < 2 && !found; ++attempt) {
            // The first attempt excludes, one after the other, the farther
            // logger of each pair already taken; the second starts by
            // excluding the nearest logger instead.
            QList<QByteArray> exclusion = passThroughLoggers;
            pair.Reset();
            bool firstRepeat = true;
            do {
                const PipeTree tree(*this, index, pipe, false, &exclusion);
                found = buildPairForPipe(tree, pair, exclusion);
                if (attempt == 1 && firstRepeat)
                    std::swap(pair.loggerA, pair.loggerB);
                exclusion.append(pair.loggerB);
                firstRepeat = false;
            } while (found && ContainsPair(pair));

            if (found) {
                pairList.append(pair);
                AddPathUse(pair.path);
            } else if (pipe == previousPipe && pair.IsSamePair(previousPair)) {
                if (AllPipesUsed(1) || !pipesBetweenLoggers())
                    keepGoing = false;
                if (pipeUseCounts[pipe] == previousCount)
                    pipeUseCounts[pipe] = 2; // no pair covers it: give it up
            }
        }
        previousPair = pair;
        previousPipe = pipe;
        previousCount = pipeUseCounts[pipe];
    }
    return true;
}

bool CPipeNetwork::FindUnderusedPipe(qint16& pipe) const
{
    for (qsizetype i = 0; i < pipes.size(); ++i) {
        if (pipes[i].enabled && pipeUseCounts.value(i) < 2) {
            pipe = qint16(i);
            return true;
        }
    }
    return false;
}

void CPipeNetwork::AddPathUse(const QList<qint16>& path)
{
    for (qint16 index : path) {
        if (index >= 0 && index < pipeUseCounts.size())
            ++pipeUseCounts[index];
    }
}

bool CPipeNetwork::AllPipesUsed(int uses) const
{
    for (qsizetype i = 0; i < pipes.size(); ++i) {
        if (pipes[i].enabled && pipeUseCounts.value(i) < uses)
            return false;
    }
    return true;
}

bool CPipeNetwork::ContainsPair(const CLoggerPair& pair) const
{
    return std::any_of(pairList.begin(), pairList.end(),
                       [&pair](const CLoggerPair& listed) { return listed.IsSamePair(pair); });
}

bool CPipeNetwork::ArePipesAdjacent(qint16 first, qint16 second, bool passLoggers,
                                    const QList<QByteArray>* passList) const
{
    if (first == second)
        return false;
    const PipeRecord& a = pipes[first];
    const PipeRecord& b = pipes[second];
    const PipeEnd* shared = nullptr;
    if (a.endA == b.endA || a.endA == b.endB)
        shared = &a.endA;
    else if (a.endB == b.endA || a.endB == b.endB)
        shared = &a.endB;
    return shared && connectsThrough(*shared, passLoggers, passList);
}

bool CPipeNetwork::CheckPipesBetweenLoggers() const
{
    const PipeEndIndex index(pipes);
    const BridgeSides bridges(pipes, index);
    for (qsizetype i = 0; i < pipes.size(); ++i) {
        if (!pipes[i].enabled)
            continue;
        const std::optional<bool> known = bridges.LoggersOnBothSides(i);
        if (!(known ? *known : treeHasLoggersOnBothSides(*this, index, qint16(i))))
            return false;
    }
    return true;
}

bool CPipeNetwork::GetNextPair(CLoggerPair& next, const CLoggerPair& current) const
{
    for (qsizetype i = 0; i < pairList.size(); ++i) {
        if (!pairList[i].IsSamePair(current))
            continue;
        if (i + 1 >= pairList.size())
            return false;
        next = pairList[i + 1];
        return true;
    }
    return false;
}
