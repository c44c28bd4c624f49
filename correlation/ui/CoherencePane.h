#pragma once

#include "correlation/ui/FrequencyPane.h"

// The magnitude-squared coherence of the two recordings per frequency
// (graph type 3).
class CCoherencePane : public CFrequencyPane
{
public:
    explicit CCoherencePane(CCorrelationProgressDlg* dialog, QWidget* parent = nullptr);
};
