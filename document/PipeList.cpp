#include "document/PipeList.h"

#include <atomic>

quint64 CPipeList::NextChangeCount()
{
    // From 1, so that 0 is a count no list ever has.
    static std::atomic<quint64> last {0};
    return ++last;
}
