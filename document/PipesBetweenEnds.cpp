/*
 * Sizes the empty table to a power of two, at least 16 and twice the pipes.
 */
#include "document/PipesBetweenEnds.h"

#include <bit>

namespace tw::document {

PipesBetweenEnds::PipesBetweenEnds(qsizetype pipes)
{
    std::size_t size = 16;
    while (size < 2 * std::size_t(pipes))
        size *= 2;
    m_entries.assign(size, Entry{kEmpty, -1});
    // Leaves as many top bits as the size needs: 16 entries give 60, so places 0 to 15.
    m_shift = 64 - std::countr_zero(size);
}

}
