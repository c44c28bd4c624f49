#include "platform/memory/AddressSpace.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tw::memory {

namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// The program's mapped size in bytes, 0 when it cannot be read. Read
// without taking memory: this is asked when memory is short.
std::size_t MappedBytes()
{
    const int descriptor = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    char text[64];
    ssize_t got = -1;
    do {
        got = ::read(descriptor, text, sizeof(text) - 1);
    } while (got < 0 && errno == EINTR);
    ::close(descriptor);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    // The first number is the mapped size in pages.
    return std::size_t(std::strtoull(text, nullptr, 10)) * std::size_t(::sysconf(_SC_PAGESIZE));
}

// A new thread's stack: the stack limit, as the system library sizes a
// thread's stack by it, or its usual 8 MiB without one.
std::size_t ThreadStackBytes()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::size_t(8) << 20;
    return std::size_t(limit.rlim_cur);
}

}

bool IsLimited()
{
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

std::size_t AddressSpaceLeft()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kNoLimit;
    const std::size_t mapped = MappedBytes();
    return mapped < limit.rlim_cur ? std::size_t(limit.rlim_cur) - mapped : 0;
}

bool LeavesReserve(std::size_t bytes)
{
    const std::size_t left = AddressSpaceLeft();
    return left == kNoLimit || (left >= kReserve && left - kReserve >= bytes);
}

bool CanStartThreads(std::size_t count)
{
    return LeavesReserve(count * ThreadStackBytes());
}

ThreadRefusal WhyThreadRefused()
{
    struct rlimit limit {};
    const bool processLimit =
        ::getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && ::geteuid() != 0;
    return processLimit && CanStartThreads() ? ThreadRefusal::ProcessLimit : ThreadRefusal::Memory;
}

}
