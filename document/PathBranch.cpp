/*
 * Measures a branch of ends and turns it into a chosen path, both from the found end back to
 * logger B.
 */
#include "document/PathBranch.h"

#include "document/EndGraph.h"

namespace tw::document {

float BranchLength(const EndGraph& graph, const std::vector<int>& branch)
{
    float total = 0;
    // The order of adding matters, since PathEnumerator compares these float sums for equality.
    // Fewer than two ends give 0.
    for (std::size_t i = branch.size(); i > 1; --i) {
        const qsizetype pipe = graph.FirstPipe(branch[i - 1], branch[i - 2]);
        if (pipe < 0)
            return 0;
        total += graph.PipeLength(pipe);
    }
    return total;
}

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
    // This is 0 when the loop above stopped early, even if pipes were added before.
    chosen.length = BranchLength(graph, branch);
}

}
