#include "app/ToolkitThreads.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// The process's private writable memory now, in bytes.
rlim_t DataBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    rlim_t kilobytes = 0;
    while (status >> key) {
        if (key == "VmData:") {
            status >> kilobytes;
            break;
        }
    }
    return kilobytes * 1024;
}

// Start-up with every byte of the heap taken and a limit on the process's
// data that lets it grow no more: even a thread's record cannot be made.
// 0 when that was told as a lack of memory.
int ThreadsStartedWithTheHeapFull()
{
    // Made first, as the program makes it before it starts any thread.
    QThreadPool::globalInstance();
    // Taken for good, largest pieces first and then every size the heap
    // keeps pieces of its own for, so that no piece is left over.
    static std::vector<void*> taken;
    taken.reserve(1 << 20);
    rlimit data{};
    ::getrlimit(RLIMIT_DATA, &data);
    data.rlim_cur = DataBytes();
    if (::setrlimit(RLIMIT_DATA, &data) != 0)
        return 10;
    for (std::size_t size = 1 << 16; size >= 16; size = size > 1024 ? size / 2 : size - 16) {
        while (taken.size() < taken.capacity()) {
            void* block = std::malloc(size);
            if (!block)
                break;
            taken.push_back(block);
        }
    }
    if (taken.size() == taken.capacity())
        return 11;
    const auto refusal = StartToolkitThreads();
    return refusal == tw::memory::ThreadRefusal::Memory ? 0 : 12;
}

}

// Run in a process of its own, as the limit binds the whole process.
TEST(ToolkitThreads, AHeapWithoutRoomForAThreadIsToldAsALackOfMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ThreadsStartedWithTheHeapFull()), ::testing::ExitedWithCode(0), "");
}
