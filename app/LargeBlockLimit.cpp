// The program's own operator new: a block of 64 KiB or more is refused with
// std::bad_alloc where it would leave less than the address-space reserve,
// so that a job or a correlation too large for the memory left fails where
// its reader or its run can say so, and the windows and the run's ending
// keep the room they need. Smaller blocks, and every block without an
// address-space limit, come from the heap as usual.

#include "platform/memory/AddressSpace.h"

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = 64 * 1024;

}

void* operator new(std::size_t size)
{
    if (size >= kLargeBlock && !tw::memory::LeavesReserve(size))
        throw std::bad_alloc();
    for (;;) {
        if (void* block = std::malloc(size == 0 ? 1 : size))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
