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
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <queue>
#include <span>
#include <utility>
#include <vector>

namespace {

// The first pipe between each two ends, by a key of the two end numbers:
// one flat table, at most half full, probed from a place the key's bits
// scatter, so a lookup mostly reads a single entry.
class PipesBetweenEnds
{
public:
    explicit PipesBetweenEnds(qsizetype pipes)
    {
        std::size_t size = 16;
        while (size < 2 * std::size_t(pipes))
            size *= 2;
        m_entries.assign(size, Entry{kEmpty, -1});
        m_shift = 64 - std::countr_zero(size);
    }

    // Keeps the pipe already held for the two ends.
    void AddFirst(quint64 key, qsizetype pipe)
    {
        Entry& entry = m_entries[Place(key)];
        if (entry.key == kEmpty)
            entry = Entry{key, pipe};
    }
    // -1 when no pipe joins the two ends.
    qsizetype Find(quint64 key) const { return m_entries[Place(key)].pipe; }

private:
    static constexpr quint64 kEmpty = ~quint64(0);
    struct Entry
    {
        quint64 key;
        qsizetype pipe;
    };

    // The entry of the key, or the empty one where it would go.
    std::size_t Place(quint64 key) const
    {
        const std::size_t mask = m_entries.size() - 1;
        std::size_t place = std::size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift);
        while (m_entries[place].key != key && m_entries[place].key != kEmpty)
            place = (place + 1) & mask;
        return place;
    }

    std::vector<Entry> m_entries;
    int m_shift = 0;
};

// The ends of the enabled pipes as numbers, and the first enabled pipe
// between each two ends in either direction: what a scan of the pipes in
// index order finds, looked up at once. It refers to the pipes, which must
// outlive it unchanged.
class PipeLookup
{
public:
    static constexpr int kNone = -1;

    explicit PipeLookup(const QList<PipeRecord>& pipes) : m_pipes(pipes), m_firstPipe(pipes.size())
    {
        m_pipeEnds.reserve(std::size_t(pipes.size()));
        // A network of joins has about as many ends as pipes.
        m_endPlaces.reserve(std::size_t(pipes.size()));
        MakeJoinTable(pipes);
        for (qsizetype index = 0; index < pipes.size(); ++index) {
            const PipeRecord& pipe = pipes[index];
            if (!pipe.enabled) {
                m_pipeEnds.emplace_back(kNone, kNone);
                continue;
            }
            const int a = Add(pipe.endA, 2 * index);
            const int b = Add(pipe.endB, 2 * index + 1);
            m_pipeEnds.emplace_back(a, b);
            // An unconnected end equals nothing: no pipe is found between it
            // and another end.
            if (Comparable(pipe.endA) && Comparable(pipe.endB))
                m_firstPipe.AddFirst(StepKey(a, b), index);
        }
    }

    static bool Comparable(const PipeEnd& end) { return end.type == PipeEnd::kLogger || end.type == PipeEnd::kJoin; }

    int Count() const { return int(m_endPlaces.size()); }
    const PipeEnd& End(int id) const
    {
        const qsizetype place = m_endPlaces[std::size_t(id)];
        const PipeRecord& pipe = m_pipes[place / 2];
        return place % 2 == 0 ? pipe.endA : pipe.endB;
    }
    // The numbers of an enabled pipe's two ends; kNone for a disabled pipe.
    std::pair<int, int> PipeEnds(qsizetype pipe) const { return m_pipeEnds[std::size_t(pipe)]; }

    // The end's number; kNone for an end that equals none on an enabled pipe.
    int Find(const PipeEnd& end) const
    {
        if (end.type == PipeEnd::kLogger)
            return m_loggers.value(end.loggerName, kNone);
        if (end.type == PipeEnd::kJoin) {
            const std::size_t place = std::size_t(end.joinId - m_lowestJoin);
            return place < m_joins.size() ? m_joins[place] : kNone;
        }
        return kNone;
    }

    // The index of the first enabled pipe between two ends, in either
    // direction; -1 when none joins them.
    qsizetype FirstPipe(int a, int b) const
    {
        return m_firstPipe.Find(StepKey(a, b));
    }
    qsizetype FirstPipe(const PipeEnd& first, const PipeEnd& second) const
    {
        const int a = Find(first);
        const int b = Find(second);
        return a == kNone || b == kNone ? -1 : FirstPipe(a, b);
    }

private:
    static quint64 StepKey(int a, int b) { return (quint64(quint32(std::min(a, b))) << 32) | quint32(std::max(a, b)); }

    // `place` is where the end is first met: twice the pipe's index, plus
    // 1 for its end B.
    int Add(const PipeEnd& end, qsizetype place)
    {
        const int known = Find(end);
        if (known != kNone)
            return known;
        const int id = Count();
        m_endPlaces.push_back(place);
        if (end.type == PipeEnd::kLogger)
            m_loggers.insert(end.loggerName, id);
        else if (end.type == PipeEnd::kJoin)
            m_joins[std::size_t(end.joinId - m_lowestJoin)] = id;
        return id;
    }

    // Join ids are 16-bit numbers, mostly close together: a table over the
    // ids the enabled pipes use finds each join's number at once.
    void MakeJoinTable(const QList<PipeRecord>& pipes)
    {
        int lowest = std::numeric_limits<int>::max();
        int highest = std::numeric_limits<int>::min();
        for (const PipeRecord& pipe : pipes) {
            for (const PipeEnd* end : {&pipe.endA, &pipe.endB}) {
                if (pipe.enabled && end->type == PipeEnd::kJoin) {
                    lowest = std::min(lowest, int(end->joinId));
                    highest = std::max(highest, int(end->joinId));
                }
            }
        }
        if (lowest > highest)
            return;
        m_lowestJoin = lowest;
        m_joins.assign(std::size_t(highest - lowest + 1), kNone);
    }

    const QList<PipeRecord>& m_pipes;
    std::vector<qsizetype> m_endPlaces; // by end number
    std::vector<std::pair<int, int>> m_pipeEnds; // by pipe index
    QHash<QByteArray, int> m_loggers;
    int m_lowestJoin = 0;
    std::vector<int> m_joins; // by join id from the lowest
    PipesBetweenEnds m_firstPipe;
};

// The ends of the enabled pipes as numbers, each with its neighbours in the
// order a search lists them: pipes in index order, for each pipe the far end
// when the node is its end A, then when it is its end B.
class EndGraph
{
public:
    static constexpr int kNone = PipeLookup::kNone;

    explicit EndGraph(const QList<PipeRecord>& pipes)
        : m_lookup(pipes), m_firstNeighbour(std::size_t(m_lookup.Count()) + 1, 0)
    {
        // Each end's neighbours lie in a run of their own in one array: the
        // ends are counted first, then each run filled in pipe order.
        m_lengths.reserve(std::size_t(pipes.size()));
        for (qsizetype index = 0; index < pipes.size(); ++index) {
            // A length that is no length counts as a pipe without one, so
            // that a sum along a path never shrinks as it grows.
            m_lengths.push_back(CPipeNetwork::UsableMeasure(pipes[index].length));
            ForEachWay(pipes, index, [this](int from, int, qsizetype) { ++m_firstNeighbour[std::size_t(from) + 1]; });
        }
        std::partial_sum(m_firstNeighbour.begin(), m_firstNeighbour.end(), m_firstNeighbour.begin());
        m_neighbours.resize(m_firstNeighbour.back());
        m_neighbourPipes.resize(m_neighbours.size());
        std::vector<std::size_t> filled(m_firstNeighbour.begin(), m_firstNeighbour.end() - 1);
        for (qsizetype index = 0; index < pipes.size(); ++index) {
            ForEachWay(pipes, index, [&](int from, int to, qsizetype pipe) {
                const std::size_t place = filled[std::size_t(from)]++;
                m_neighbours[place] = to;
                m_neighbourPipes[place] = pipe;
            });
        }
        m_steps.reserve(m_neighbours.size());
        for (int node = 0; node < Count(); ++node) {
            for (int neighbour : Neighbours(node)) {
                const qsizetype pipe = FirstPipe(node, neighbour);
                m_steps.push_back(pipe < 0 ? kNoPipe : PipeLength(pipe));
            }
        }
    }

    int Count() const { return m_lookup.Count(); }
    const PipeEnd& End(int id) const { return m_lookup.End(id); }
    std::span<const int> Neighbours(int id) const { return Run(m_neighbours, id); }
    // The index of the pipe that gives each neighbour, in the order listed:
    // two pipes between the same ends are two ways.
    std::span<const qsizetype> NeighbourPipes(int id) const { return Run(m_neighbourPipes, id); }

    // The step to each neighbour in the order listed: its length, or
    // kNoPipe towards an unconnected end.
    static constexpr float kNoPipe = -1;
    std::span<const float> Steps(int id) const { return Run(m_steps, id); }

    // The logger's number; kNone when no enabled pipe reaches it.
    int FindLogger(const QByteArray& name) const { return m_lookup.Find(PipeEnd(name)); }

    // The index of the first enabled pipe between two ends, in either
    // direction; -1 when none joins them.
    qsizetype FirstPipe(int a, int b) const { return m_lookup.FirstPipe(a, b); }

    // The pipe's length as paths are measured.
    float PipeLength(qsizetype pipe) const { return m_lengths[std::size_t(pipe)]; }

    // The step between two ends as paths are measured: the length of the
    // first enabled pipe between them, 0 when none joins them.
    float StepLength(int a, int b) const
    {
        const qsizetype pipe = FirstPipe(a, b);
        return pipe < 0 ? 0.0f : PipeLength(pipe);
    }

private:
    // The ways an enabled pipe gives, as (from, to, pipe): from end A to
    // end B, then from B to A. An unconnected end is reached, but nothing
    // goes on from it.
    template <typename Way>
    void ForEachWay(const QList<PipeRecord>& pipes, qsizetype index, Way way) const
    {
        const PipeRecord& pipe = pipes[index];
        if (!pipe.enabled)
            return;
        const auto [a, b] = m_lookup.PipeEnds(index);
        if (PipeLookup::Comparable(pipe.endA))
            way(a, b, index);
        if (PipeLookup::Comparable(pipe.endB))
            way(b, a, index);
    }

    template <typename T>
    std::span<const T> Run(const std::vector<T>& values, int id) const
    {
        const std::size_t first = m_firstNeighbour[std::size_t(id)];
        return {values.data() + first, m_firstNeighbour[std::size_t(id) + 1] - first};
    }

    PipeLookup m_lookup;
    // Where each end's neighbours start, and after the last end their end.
    std::vector<std::size_t> m_firstNeighbour;
    std::vector<int> m_neighbours;
    std::vector<qsizetype> m_neighbourPipes;
    std::vector<float> m_lengths; // by pipe index
    std::vector<float> m_steps;
};

// The shortest lengths from logger A to every end reached without entering
// a blocked end, summed from A's side in the order a found path is
// measured, so that each is exactly the float sum a path would get. Adding
// a length of 0 or more never makes a float sum smaller, so the usual
// shortest-path search is exact here, and the walk of each shortest length
// is a path. Every walk is also followed in a second layer once it has
// used a pipe longer than 0, which gives the shortest such walk (a walk,
// not a path: it may turn back).
class Distances
{
public:
    static constexpr float kFar = std::numeric_limits<float>::infinity();

    Distances(const EndGraph& graph, int from, const std::vector<bool>& blocked)
        : m_distance(2 * std::size_t(graph.Count()), kFar), m_reached(std::size_t(graph.Count()), false)
    {
        m_reached[std::size_t(from)] = true;
        std::vector<bool> settled(m_distance.size(), false);
        using Entry = std::pair<float, std::size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        m_distance[State(from, 0)] = 0;
        queue.push({0.0f, State(from, 0)});
        while (!queue.empty()) {
            const std::size_t state = queue.top().second;
            queue.pop();
            if (settled[state])
                continue;
            settled[state] = true;
            const int node = int(state / 2);
            const std::span<const int> neighbours = graph.Neighbours(node);
            const std::span<const float> steps = graph.Steps(node);
            for (std::size_t i = 0; i < neighbours.size(); ++i) {
                ++m_work;
                const int neighbour = neighbours[i];
                const float step = steps[i];
                if (blocked[std::size_t(neighbour)] || step == EndGraph::kNoPipe)
                    continue;
                const std::size_t next = State(neighbour, state % 2 == 1 || step > 0 ? 1 : 0);
                const float through = m_distance[state] + step;
                const bool shorter = through < m_distance[next];
                if (shorter)
                    m_distance[next] = through;
                // A sum grown past the float range still reaches the end.
                if (shorter || !m_reached[std::size_t(neighbour)]) {
                    m_reached[std::size_t(neighbour)] = true;
                    queue.push({through, next});
                }
            }
        }
    }

    float Any(int node) const { return std::min(m_distance[State(node, 0)], m_distance[State(node, 1)]); }
    float Positive(int node) const { return m_distance[State(node, 1)]; }
    bool Reached(int node) const { return m_reached[std::size_t(node)]; }
    long long Work() const { return m_work; }

private:
    static std::size_t State(int node, int layer) { return 2 * std::size_t(node) + std::size_t(layer); }

    std::vector<float> m_distance; // per end: without, then with a pipe longer than 0
    std::vector<bool> m_reached;
    long long m_work = 0;
};

// The length of a branch of ends from logger B to a found end, summed from
// the found end towards B as a path is measured; 0 when a step has no pipe.
float BranchLength(const EndGraph& graph, const std::vector<int>& branch)
{
    float total = 0;
    for (std::size_t i = branch.size(); i > 1; --i) {
        const qsizetype pipe = graph.FirstPipe(branch[i - 1], branch[i - 2]);
        if (pipe < 0)
            return 0;
        total += graph.PipeLength(pipe);
    }
    return total;
}

// The branch as the chosen path: its ends and pipes from the found end
// towards logger B, the pipes up to a step without one.
void ChooseBranch(const EndGraph& graph, const std::vector<int>& branch, PathSearchResult::Path& chosen,
                  QList<qint16>& pipes)
{
    chosen.ends.clear();
    pipes.clear();
    for (auto id = branch.rbegin(); id != branch.rend(); ++id)
        chosen.ends.append(graph.End(*id));
    for (std::size_t i = branch.size(); i > 1; --i) {
        const qsizetype pipe = graph.FirstPipe(branch[i - 1], branch[i - 2]);
        if (pipe < 0)
            break;
        pipes.append(qint16(pipe));
    }
    chosen.length = BranchLength(graph, branch);
}

// Whether logger B and logger A are joined by no path, one, or more. The
// ways through a network fall into blocks: a pipe that is the only way
// between the two parts it joins (a bridge), or a group of ends that two
// ways or more join. Every path from B to A passes through the same blocks,
// and a block of two ways or more holds two paths between any two of its
// ends, so there is exactly one path when bridges alone lead from B to A.
// One depth-first walk over the ends tells the bridges, the walk keeping
// its own stack so that a long chain of pipes cannot exhaust the program's.
class PathBlocks
{
public:
    PathBlocks(const EndGraph& graph, int root, int target)
        : m_order(std::size_t(graph.Count()), kUnvisited), m_low(m_order.size(), 0),
          m_parent(m_order.size(), EndGraph::kNone), m_parentPipe(m_order.size(), -1),
          m_bridgeToParent(m_order.size(), false)
    {
        if (root == EndGraph::kNone || target == EndGraph::kNone || root == target)
            return;
        FindBridges(graph, root);
        if (m_order[std::size_t(target)] != kUnvisited)
            Trace(root, target);
    }

    // 0, 1, or kPathsCounted for more.
    int Count() const { return m_count; }
    // With one path, its ends from logger B to logger A.
    const std::vector<int>& OnlyPath() const { return m_onlyPath; }

private:
    static constexpr int kUnvisited = -1;

    // The ends reached from the root in walk order, each with the earliest
    // end its part of the walk leads back to without the pipe walked in by.
    void FindBridges(const EndGraph& graph, int root)
    {
        struct Visit
        {
            int node;
            std::size_t next;
        };
        std::vector<Visit> stack{{root, 0}};
        int visited = 0;
        m_order[std::size_t(root)] = m_low[std::size_t(root)] = visited++;
        while (!stack.empty()) {
            const int node = stack.back().node;
            const std::size_t at = std::size_t(node);
            const std::span<const int> neighbours = graph.Neighbours(node);
            if (stack.back().next == neighbours.size()) {
                stack.pop_back();
                Leave(node);
                continue;
            }
            const std::size_t i = stack.back().next++;
            const int next = neighbours[i];
            const qsizetype pipe = graph.NeighbourPipes(node)[i];
            // A pipe from an end to itself is no way on; the pipe walked in
            // by is no way back, though another beside it is.
            if (next == node || pipe == m_parentPipe[at])
                continue;
            const std::size_t to = std::size_t(next);
            if (m_order[to] != kUnvisited) {
                m_low[at] = std::min(m_low[at], m_order[to]);
                continue;
            }
            m_order[to] = m_low[to] = visited++;
            m_parent[to] = node;
            m_parentPipe[to] = pipe;
            stack.push_back({next, 0});
        }
    }

    // The pipe into a finished end is a bridge when nothing below it leads
    // back above it.
    void Leave(int node)
    {
        const std::size_t at = std::size_t(node);
        const int up = m_parent[at];
        if (up == EndGraph::kNone)
            return;
        m_low[std::size_t(up)] = std::min(m_low[std::size_t(up)], m_low[at]);
        m_bridgeToParent[at] = m_low[at] > m_order[std::size_t(up)];
    }

    // The walk's way from the root to the target is a path; it is the only
    // one when every pipe of it is a bridge.
    void Trace(int root, int target)
    {
        m_count = 1;
        for (int node = target; node != EndGraph::kNone; node = m_parent[std::size_t(node)]) {
            m_onlyPath.push_back(node);
            if (node != root && !m_bridgeToParent[std::size_t(node)])
                m_count = PathSearchResult::kPathsCounted;
        }
        std::reverse(m_onlyPath.begin(), m_onlyPath.end());
    }

    std::vector<int> m_order; // by end: its place in the walk
    std::vector<int> m_low;
    std::vector<int> m_parent;
    std::vector<qsizetype> m_parentPipe;
    std::vector<bool> m_bridgeToParent;
    int m_count = 0;
    std::vector<int> m_onlyPath;
};

// The first path, in the order of a depth-first walk from logger B, among
// those of the smallest length when that is above 0. The shortest length
// from logger A to each end, with nothing blocked, is searched once; from
// it the walk tells whether a path of the smallest length can still lie
// through a neighbour, and steps only into those. Where every pipe has a
// length the shortest way on from such a neighbour never comes back onto
// the branch, so the walk goes straight to the path. Pipes without length
// can make a way on look open that leads back over the branch: a walk that
// has done several times the work of crossing the whole network gives up,
// and leaves the choice to the search that blocks the branch at every step.
//
// Each length is a float sum from logger A's side; a path's length is the
// sum over its steps in that order. The walk keeps, for each end of its
// branch, the largest sum up to that end that still ends at the smallest
// length once the branch's steps back to B are added: comparing with it
// gives exactly what adding those steps would, without adding them again.
class ShortestPathWalk
{
public:
    ShortestPathWalk(const EndGraph& graph, int root, int target)
        : m_graph(graph), m_root(root), m_target(target), m_distances(graph, target, NothingBlocked(graph)),
          m_onBranch(std::size_t(graph.Count()), false)
    {
        long long ways = 0;
        for (int node = 0; node < graph.Count(); ++node)
            ways += 1 + qsizetype(graph.Neighbours(node).size());
        m_workLimit = 4 * ways;
    }

    // True with the path's ends from logger B to logger A in `branch`;
    // false when the smallest length is 0 or the walk gave up.
    bool Find(std::vector<int>& branch)
    {
        const float shortest = m_distances.Any(m_root);
        if (!(shortest > 0))
            return false;
        branch = {m_root};
        std::vector<float> allowance{shortest};
        std::vector<std::size_t> next{0};
        m_onBranch[std::size_t(m_root)] = true;
        bool expand = true;
        long long work = 0;
        while (!branch.empty() && work <= m_workLimit) {
            const int node = branch.back();
            const std::span<const int> neighbours = m_graph.Neighbours(node);
            const std::span<const float> steps = m_graph.Steps(node);
            if (expand && EndsAtTarget(node, allowance.back())) {
                branch.push_back(m_target);
                return true;
            }
            expand = false;
            std::size_t& position = next.back();
            const std::size_t from = position;
            while (position < neighbours.size() && !Worth(neighbours[position], steps[position], allowance.back()))
                ++position;
            work += 1 + qsizetype(position - from);
            if (position == neighbours.size()) {
                m_onBranch[std::size_t(node)] = false;
                branch.pop_back();
                allowance.pop_back();
                next.pop_back();
                continue;
            }
            const int child = neighbours[position];
            const float step = steps[position];
            ++position;
            branch.push_back(child);
            allowance.push_back(LargestBefore(step, allowance.back()));
            next.push_back(0);
            m_onBranch[std::size_t(child)] = true;
            expand = true;
        }
        for (int end : branch)
            m_onBranch[std::size_t(end)] = false;
        return false;
    }

private:
    static std::vector<bool> NothingBlocked(const EndGraph& graph)
    {
        return std::vector<bool>(std::size_t(graph.Count()), false);
    }

    // Whether a step from the node to logger A ends at the smallest length:
    // every pipe from the node to A has the first one's length.
    bool EndsAtTarget(int node, float allowance) const
    {
        const std::span<const int> neighbours = m_graph.Neighbours(node);
        const auto found = std::find(neighbours.begin(), neighbours.end(), m_target);
        return found != neighbours.end() && m_graph.Steps(node)[std::size_t(found - neighbours.begin())] <= allowance;
    }

    // Whether a path of the smallest length can go on through `child`,
    // `step` away from the branch's last end.
    bool Worth(int child, float step, float allowance) const
    {
        if (child == m_target || m_onBranch[std::size_t(child)] || !m_distances.Reached(child))
            return false;
        const float through = m_distances.Any(child) + step;
        return through <= allowance;
    }

    // The largest sum x of 0 or more with x + step <= allowance. Float sums
    // grow with x, so a search over the floats' ordered bit patterns finds it.
    static float LargestBefore(float step, float allowance)
    {
        std::uint32_t low = 0;
        std::uint32_t high = std::bit_cast<std::uint32_t>(allowance);
        while (low < high) {
            const std::uint32_t middle = low + (high - low + 1) / 2;
            if (std::bit_cast<float>(middle) + step <= allowance)
                low = middle;
            else
                high = middle - 1;
        }
        return std::bit_cast<float>(low);
    }

    const EndGraph& m_graph;
    const int m_root;
    const int m_target;
    const Distances m_distances;
    std::vector<bool> m_onBranch;
    long long m_workLimit = 0;
};

// The paths of enabled pipes from logger B to logger A, in the order of a
// depth-first walk from B: when an end is expanded its neighbours are
// listed, those that are logger A found as paths at once, and then each
// other neighbour is walked in turn. No path visits an end twice.
//
// Every simple path of a meshed network is far too many to list, so the
// walk only goes where a path that matters can still lie: into an end from
// which logger A can be reached without going back over the branch, and
// not into one where every such path is too long. Where the shortest
// length is above 0 the walk looks for the first path of that length, and
// the shortest length of a path on from each end is known exactly, so
// every step the walk takes leads to that path. Where a path of length 0
// joins the loggers the first path comes first the same way; the shortest
// path above 0 after it is bounded by walks that may turn back, which can
// leave many branches to try in a meshed network of pipes without length:
// there the walk gives up after a fixed amount of work and keeps the best
// path it has. The walk is iterative, so a long chain of pipes cannot
// exhaust the stack.
//
// Searching the shortest lengths again at each step costs a search of the
// whole network per step, so the search uses this walk only where the
// quicker ways cannot answer: for every dead end, beside a path of length
// 0, and where pipes without length led the ShortestPathWalk astray.
class PathEnumerator
{
public:
    // How much work the walk for a path above 0 beside one of length 0 may
    // do: many times what any real network needs, a fraction of a second.
    static constexpr long long kWorkLimit = 10'000'000;

    PathEnumerator(const EndGraph& graph, const CLoggerPair& pair)
        : m_graph(graph), m_root(m_graph.FindLogger(pair.loggerB)), m_rootEnd(pair.loggerB),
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
    // first path when none has a length above 0. `pathCount` is what Count
    // gave: the only path needs no comparing.
    PathSearchResult::Path Choose(int pathCount)
    {
        m_onlyPath = pathCount == 1;
        if (m_target != EndGraph::kNone && m_root != EndGraph::kNone) {
            const float smallest = Distances(m_graph, m_target, m_onBranch).Any(m_root);
            // A path of length 0 is passed over for a longer one.
            if (smallest > 0)
                m_shortest = smallest;
        }
        Walk();
        return m_chosen;
    }

    // The chosen path's pipes from logger A towards B, up to a step
    // without one.
    const QList<qint16>& ChosenPipes() const { return m_chosenPipes; }

private:
    struct Frame
    {
        std::vector<int> children;
        std::size_t next = 0;
        // The position of the last child that is not logger A.
        std::size_t lastCandidate = 0;
        // Whether logger A is reached only through the last candidate, so
        // far as the reachability tests have told: true while no child is
        // logger A and every child tested has no way on to it.
        bool onlyThroughLast = true;
        // Per child, once needed: whether logger A can be reached from it
        // without going back over the branch, the shortest length of a path
        // through it, and a bound below that of one longer than 0.
        bool bounded = false;
        std::vector<bool> reached;
        std::vector<float> anyLength;
        std::vector<float> positiveLength;
    };

    void Walk()
    {
        if (m_root == EndGraph::kNone) {
            // Logger B touches no enabled pipe: a dead end at once.
            if (m_everyDeadEnd)
                Found({});
            return;
        }
        if (!m_everyDeadEnd && !CanReachTarget(m_root))
            return;
        m_branch = {m_root};
        m_steps = {0.0f};
        m_onBranch[std::size_t(m_root)] = true;
        // A branch visits each end at most once: room for a frame per end
        // spares a long chain's walk moving its frames as it goes deeper.
        std::vector<Frame> frames;
        frames.reserve(std::size_t(m_graph.Count()));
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
            const std::size_t position = frame.next++;
            const int child = frame.children[position];
            // Beyond logger A no further path to A lies.
            if (!m_everyDeadEnd && child == m_target)
                continue;
            if (!Worth(frame, position))
                continue;
            m_steps.push_back(m_graph.StepLength(child, m_branch.back()));
            m_branch.push_back(child);
            m_onBranch[std::size_t(child)] = true;
            frames.push_back(Expand(child));
            m_done = m_done || OutOfWork();
        }
        for (int end : m_branch)
            m_onBranch[std::size_t(end)] = false;
    }

    // Lists the end's neighbours off the branch; a neighbour that is logger
    // A is a path, and so is a dead end when any end will do.
    Frame Expand(int node)
    {
        ++m_work;
        Frame frame;
        for (int neighbour : m_graph.Neighbours(node)) {
            if (!m_onBranch[std::size_t(neighbour)])
                frame.children.push_back(neighbour);
        }
        if (frame.children.empty() && m_everyDeadEnd)
            Found(m_branch);
        for (std::size_t i = 0; i < frame.children.size(); ++i) {
            const int child = frame.children[i];
            if (child != m_target || m_everyDeadEnd)
                frame.lastCandidate = i;
            else
                frame.onlyThroughLast = false;
            if (child == m_target && !m_done) {
                m_branch.push_back(child);
                Found(m_branch);
                m_branch.pop_back();
            }
        }
        return frame;
    }

    // Whether a path that counts can lie through the child at `position`.
    // While the path looked for is still ahead, the node walked into has
    // one on from it: when every other child was refused it goes through
    // the last one, which needs no test.
    bool Worth(Frame& frame, std::size_t position)
    {
        if (m_everyDeadEnd)
            return true;
        const bool pathAhead = m_shortest || m_found == 0;
        if (pathAhead && position == frame.lastCandidate)
            return true;
        if (m_countLimit > 0 || (!m_shortest && m_found == 0))
            return Reachable(frame, position);
        Bound(frame);
        if (!frame.reached[position])
            return false;
        if (m_shortest)
            return frame.anyLength[position] <= *m_shortest;
        const float best = m_chosen.length;
        return best == 0 ? frame.positiveLength[position] < Distances::kFar : frame.positiveLength[position] < best;
    }

    // Whether logger A can be reached from the child at `position` without
    // going back over the branch. Every end on the branch was walked into
    // because logger A could be reached from it so, which it can then only
    // through one of its children: when no other can, the last one can, so
    // a chain of ends with one way on is walked without a test at each.
    bool Reachable(Frame& frame, std::size_t position)
    {
        if (position == frame.lastCandidate && frame.onlyThroughLast)
            return true;
        const bool reachable = CanReachTarget(frame.children[position]);
        frame.onlyThroughLast = frame.onlyThroughLast && !reachable;
        return reachable;
    }

    // The lengths of the paths through each child of the branch's last end,
    // measured on from logger A as a found path is.
    void Bound(Frame& frame)
    {
        if (frame.bounded)
            return;
        frame.bounded = true;
        const Distances distances(m_graph, m_target, m_onBranch);
        m_work += distances.Work();
        const bool branchHasLength =
            std::any_of(m_steps.begin(), m_steps.end(), [](float step) { return step > 0; });
        for (int child : frame.children) {
            const float any = Completed(distances.Any(child), child);
            frame.reached.push_back(distances.Reached(child));
            frame.anyLength.push_back(any);
            // Behind a step longer than 0 every path is longer than 0.
            const bool hasLength = branchHasLength || m_graph.StepLength(child, m_branch.back()) > 0;
            frame.positiveLength.push_back(hasLength ? any : Completed(distances.Positive(child), child));
        }
    }

    // A length from logger A to the child, carried on along the branch.
    float Completed(float toChild, int child) const
    {
        float length = toChild + m_graph.StepLength(child, m_branch.back());
        for (std::size_t i = m_steps.size(); i > 1; --i)
            length += m_steps[i - 1];
        return length;
    }

    // Only the walk for a path above 0 beside one of length 0, and the walk
    // to every dead end, can run long; each ends with the best path found.
    bool OutOfWork() const { return m_countLimit == 0 && !m_shortest && m_found > 0 && m_work > kWorkLimit; }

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
        const float length = BranchLength(m_graph, branch);
        const bool first = m_found == 1;
        const float best = m_chosen.length;
        if (!first && !(length > 0 && (best == 0 || length < best)))
            return;
        ChooseBranch(m_graph, branch, m_chosen, m_chosenPipes);
        if (branch.empty())
            m_chosen.ends.append(m_rootEnd);
        m_done = m_onlyPath || (m_shortest && length == *m_shortest);
    }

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
    bool m_onlyPath = false;
    long long m_work = 0;
    std::optional<float> m_shortest;
    PathSearchResult::Path m_chosen;
    QList<qint16> m_chosenPipes;
};

}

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
    if (result.pathCount == 1 && !branch.empty()) {
        ChooseBranch(graph, branch, result.chosen, result.pair.path);
        return result;
    }
    if (!pair.loggerA.isEmpty() && ShortestPathWalk(graph, root, target).Find(branch)) {
        ChooseBranch(graph, branch, result.chosen, result.pair.path);
        return result;
    }
    PathEnumerator chooser(graph, pair);
    result.chosen = chooser.Choose(result.pathCount);
    result.pair.path = chooser.ChosenPipes();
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
