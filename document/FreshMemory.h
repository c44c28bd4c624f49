#pragma once

#include <cstddef>

// Memory about to be filled in one go. Each page of memory a program has
// never touched costs a trap into the system when it is first written; on a
// virtual machine a second trap into the machine follows at the page's
// first access, and the two cost more than filling the page. Asking for all
// of a buffer's pages at once costs one call, and a large buffer's pages are
// made present on several cores side by side where the machine does that
// faster than one core.
namespace FreshMemory {

// Makes the whole pages within [start, start + size) present and writable.
// What they hold is left as it is; where the system cannot do it, the pages
// come one by one as they are written, as usual.
void PrepareForWriting(void* start, std::size_t size);

}
