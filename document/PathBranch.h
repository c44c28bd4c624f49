#pragma once

#include "document/PathSearch.h"

#include <QList>

#include <vector>

namespace tw::document {

class EndGraph;

// The length of a branch of ends from logger B to a found end, summed from
// the found end towards B as a path is measured; 0 when a step has no pipe.
float BranchLength(const EndGraph& graph, const std::vector<int>& branch);

// The branch as the chosen path: its ends and pipes from the found end
// towards logger B, the pipes up to a step without one.
void ChooseBranch(const EndGraph& graph, const std::vector<int>& branch, PathSearchResult::Path& chosen,
                  QList<qint16>& pipes);

}
