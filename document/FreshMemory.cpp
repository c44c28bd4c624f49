#include "document/FreshMemory.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace FreshMemory {

void PrepareForWriting(void* start, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(start) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(start) + size) & ~(page - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)size;
#endif
}

}
