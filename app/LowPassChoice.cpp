#include "app/LowPassChoice.h"

#include <cstdlib>

int LowPassChoiceIndex(int value)
{
    if (value > kLowPassChoices.front())
        return 0;
    if (value < kLowPassChoices.back())
        return int(kLowPassChoices.size()) - 1;
    int best = 0;
    for (int i = 1; i < int(kLowPassChoices.size()); ++i) {
        // Strictly nearer only: the earlier, higher choice wins a tie.
        if (std::abs(kLowPassChoices[i] - value) < std::abs(kLowPassChoices[best] - value))
            best = i;
    }
    return best;
}
