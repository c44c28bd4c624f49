/*
 * Walks the simple paths from logger B to logger A depth first, either to count them or to choose
 * one. Walk keeps the branch, its step lengths and a stack of frames in step; Expand lists the
 * next ends and reports paths to Found, while Worth refuses children that cannot matter. Found
 * counts or compares, and sets m_done to stop the walk. An object serves one Count or one Choose,
 * as neither resets what the walk left behind.
 */
#include "document/PathEnumerator.h"

#include "document/PathBranch.h"

#include <algorithm>

namespace tw::document {

PathEnumerator::PathEnumerator(const EndGraph& graph, const CLoggerPair& pair)
    : m_graph(graph), m_root(m_graph.FindLogger(pair.loggerB)), m_rootEnd(pair.loggerB),
      m_target(m_graph.FindLogger(pair.loggerA)), m_everyDeadEnd(pair.loggerA.isEmpty()),
      m_onBranch(std::size_t(m_graph.Count()), false), m_seen(std::size_t(m_graph.Count()), 0)
{
}

// The limit must be above 0: a limit of 0 marks a choosing walk in Worth, Found and OutOfWork.
int PathEnumerator::Count(int limit)
{
    m_countLimit = limit;
    Walk();
    return m_found;
}

PathSearchResult::Path PathEnumerator::Choose(int pathCount)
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

void PathEnumerator::Walk()
{
    if (m_root == EndGraph::kNone) {
        // Logger B touches no enabled pipe: a dead end at once.
        if (m_everyDeadEnd)
            Found({});
        return;
    }
    // Worth and Reachable accept a last child untested on the strength of this: the end walked
    // into is known to have a way on to logger A.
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
        // Measured before the child is pushed, while the branch still ends at the child's
        // predecessor.
        m_steps.push_back(m_graph.StepLength(child, m_branch.back()));
        m_branch.push_back(child);
        // Expand leaves out marked ends, so the mark must be set before it runs or a path could
        // visit the child twice.
        m_onBranch[std::size_t(child)] = true;
        frames.push_back(Expand(child));
        m_done = m_done || OutOfWork();
    }
    // A walk stopped by m_done leaves its branch standing; after a full walk the branch is already
    // empty.
    for (int end : m_branch)
        m_onBranch[std::size_t(end)] = false;
}

PathEnumerator::Frame PathEnumerator::Expand(int node)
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
        // The target is put on the branch just for the report, since the walk never goes into it
        // when a target is sought.
        if (child == m_target && !m_done) {
            m_branch.push_back(child);
            Found(m_branch);
            m_branch.pop_back();
        }
    }
    return frame;
}

bool PathEnumerator::Worth(Frame& frame, std::size_t position)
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
    // Equality is let through here because the path looked for has exactly this length. Below, an
    // equal length is refused, as the earlier path wins: with a best of 4, a bound of 4 is refused
    // and 3.5 is walked.
    if (m_shortest)
        return frame.anyLength[position] <= *m_shortest;
    const float best = m_chosen.length;
    return best == 0 ? frame.positiveLength[position] < Distances::kFar : frame.positiveLength[position] < best;
}

bool PathEnumerator::Reachable(Frame& frame, std::size_t position)
{
    if (position == frame.lastCandidate && frame.onlyThroughLast)
        return true;
    const bool reachable = CanReachTarget(frame.children[position]);
    // With children 2, 5 and 7, where 2 and 5 have no way on, 7 is taken without a test. Had 2
    // reached logger A, the flag would drop and 7 would be tested.
    frame.onlyThroughLast = frame.onlyThroughLast && !reachable;
    return reachable;
}

void PathEnumerator::Bound(Frame& frame)
{
    // One search serves the whole frame: whenever the walk is back at it, the branch is the same
    // as at the first call.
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

float PathEnumerator::Completed(float toChild, int child) const
{
    float length = toChild + m_graph.StepLength(child, m_branch.back());
    // Adds from the child back towards logger B, as BranchLength does, so that rounding agrees.
    // The root's entry in m_steps is no step and is left out: with 2 to the child, a step of 3 and
    // m_steps 0, 4, 1 the sum is 2 + 3 + 1 + 4 = 10.
    for (std::size_t i = m_steps.size(); i > 1; --i)
        length += m_steps[i - 1];
    return length;
}

bool PathEnumerator::CanReachTarget(int from)
{
    if (m_target == EndGraph::kNone)
        return false;
    // A new generation makes all earlier marks stale without clearing m_seen; the first is 1, as 0
    // means never seen.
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

void PathEnumerator::Found(const std::vector<int>& branch)
{
    ++m_found;
    if (m_countLimit > 0) {
        m_done = m_found >= m_countLimit;
        return;
    }
    const float length = BranchLength(m_graph, branch);
    const bool first = m_found == 1;
    const float best = m_chosen.length;
    // Lengths found as 0, 7, 5, 5 choose the first, second and third in turn; the last is no
    // shorter and changes nothing.
    if (!first && !(length > 0 && (best == 0 || length < best)))
        return;
    ChooseBranch(m_graph, branch, m_chosen, m_chosenPipes);
    // An empty branch gives ChooseBranch no ends, so logger B's own end stands as the path.
    if (branch.empty())
        m_chosen.ends.append(m_rootEnd);
    m_done = m_onlyPath || (m_shortest && length == *m_shortest);
}

}
