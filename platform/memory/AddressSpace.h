#pragma once

#include <cstddef>

// The address space the program may still take, where the system limits it
// (RLIMIT_AS). Near such a limit any allocation can fail, also the toolkit's
// and the system library's, and some of those end the program on the spot
// or leave a window waiting for a thread that never came. So the large
// blocks and the new threads that a job's size calls for leave a reserve
// for the rest of the program: past it they fail where their callers can
// say so, while the windows, the messages and the run's ending still have
// room. Without a limit every request is granted here; the system has the
// last word.
namespace tw::memory {

// Room kept for everything that is not a large block nor a new thread.
constexpr std::size_t kReserve = std::size_t(64) << 20;

// Whether the system limits the program's address space.
bool IsLimited();

// Bytes of address space left below the limit; the largest size_t when
// there is no limit.
std::size_t AddressSpaceLeft();

// Whether `bytes` more still leave the reserve free.
bool LeavesReserve(std::size_t bytes);

// Whether the stacks of `count` new threads leave the reserve free.
bool CanStartThreads(std::size_t count = 1);

// Why the system refused a new thread: for a thread that memory had room
// for, the limit on the user's processes and threads (RLIMIT_NPROC) is the
// one left; it binds only users other than the superuser.
enum class ThreadRefusal { Memory, ProcessLimit };
ThreadRefusal WhyThreadRefused();

}
