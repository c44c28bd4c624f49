#include "document/FreshMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> Pattern(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t(7));
    return bytes;
}

}

// Preparing memory leaves what it holds as it was, from a region inside one
// page to one that several threads share out, at starts off a page boundary.
TEST(FreshMemory, PreparingKeepsWhatTheMemoryHolds)
{
    for (const std::size_t size : {std::size_t(0), std::size_t(100), std::size_t(4096 + 3), std::size_t(3 << 20)}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes = Pattern(size + 1);
        FreshMemory::PrepareForWriting(bytes.data() + 1, size);
        EXPECT_EQ(bytes, Pattern(size + 1));
    }
}

// Two readers that prepare their buffers at once each get theirs whole.
TEST(FreshMemory, TwoCallersAtOnceKeepTheirMemory)
{
    std::vector<std::uint8_t> first = Pattern(5 << 20);
    std::vector<std::uint8_t> second = Pattern(7 << 20);
    std::thread other([&] {
        for (int i = 0; i < 20; ++i)
            FreshMemory::PrepareForWriting(second.data(), second.size());
    });
    for (int i = 0; i < 20; ++i)
        FreshMemory::PrepareForWriting(first.data(), first.size());
    other.join();
    EXPECT_EQ(first, Pattern(5 << 20));
    EXPECT_EQ(second, Pattern(7 << 20));
}
