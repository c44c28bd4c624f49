#pragma once

#include "platform/memory/AddressSpace.h"

#include <optional>

// The toolkit draws large images and fills on the threads of its global
// pool and waits for them to finish. A pool thread the system refuses to
// make never runs the part handed to it, so that wait, and the pool's own
// wait when the program ends, would last for ever. The pool's threads are
// therefore all made at start-up, before a job takes memory, and kept for
// the whole run: the pool then hands its work to threads it has and never
// makes another.
//
// Empty when they were all made; otherwise why the system refused one. A
// refused one may be left in the pool, so the program then ends at once
// (std::_Exit), before the toolkit could wait for it.
std::optional<tw::memory::ThreadRefusal> StartToolkitThreads();
