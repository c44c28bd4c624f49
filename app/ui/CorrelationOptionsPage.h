#pragma once

#include "app/ui/OptionsPage.h"

#include <array>

// The Options sheet's tab of the exhaustive correlation: which logger pairs
// it correlates, whether it covers every pair, runs by itself after a job
// opens and pops up significant results.
class CCorrelationOptionsPage : public COptionsPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 146;

    explicit CCorrelationOptionsPage(QWidget* parent);

    bool Validate() override;
    void OnOK() override;

private:
    // Total cover, pop-ups, all pairs with a layout, all pairs of a survey
    // sweep, multiple threads, automatic run; in the boxes' order.
    std::array<int, 6> m_values{};
};
