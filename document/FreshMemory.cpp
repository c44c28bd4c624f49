#include "document/FreshMemory.h"

#include "platform/memory/AddressSpace.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A part smaller than this is not handed to another thread: waking it costs
// more than the pages save.
constexpr std::size_t kSmallestPart = 128 * 1024;

std::uintptr_t PageSize()
{
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    return page;
}

// Makes the pages of one part present and writable, then reads and writes
// back one byte of each: under a virtual machine a page the system has made
// present still traps into the machine at its first access.
void PreparePart(char* first, char* end)
{
#ifdef MADV_POPULATE_WRITE
    ::madvise(first, std::size_t(end - first), MADV_POPULATE_WRITE);
#endif
    for (char* page = first; page < end; page += PageSize()) {
        volatile char* byte = page;
        *byte = *byte;
    }
}

// Threads that prepare the parts of one region side by side with its
// caller, on the machines where that is faster. One region at a time; the
// threads wait, never spin, between regions. Made once and never destroyed,
// so no thread can outlive what it waits on at the program's exit.
class PageToucher
{
public:
    static PageToucher& Shared()
    {
        static PageToucher* const shared = new PageToucher;
        return *shared;
    }

    void Prepare(char* first, char* end)
    {
        const std::size_t bytes = std::size_t(end - first);
        const std::size_t parts = std::min<std::size_t>(m_threads + 1, std::max<std::size_t>(1, bytes / kSmallestPart));
        if (parts < 2 || m_choice == Choice::Alone) {
            PreparePart(first, end);
            return;
        }
        std::lock_guard caller(m_callerMutex);
        switch (m_choice.load()) {
        case Choice::Shared:
            Share(first, end, parts);
            break;
        case Choice::Alone:
            PreparePart(first, end);
            break;
        case Choice::Undecided:
            TryOneWay(first, end, parts);
            break;
        }
    }

private:
    PageToucher()
    {
        const int helpers = std::max(0, int(std::thread::hardware_concurrency()) - 1);
        // Fewer helpers where the memory left holds no more stacks, or the
        // system makes no more: the caller prepares more itself.
        for (int i = 0; i < helpers && tw::memory::CanStartThreads(); ++i) {
            try {
                std::thread([this] { ThreadProcedure(); }).detach();
                ++m_threads;
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    // Whether sharing pays depends on the machine: where every fresh page
    // traps into a virtual machine, several cores prepare a region several
    // times faster than one; where the system makes pages present quickly,
    // several cores at once only contend for its locks. The first large
    // regions are prepared alone and shared in turn, so that what else the
    // machine does meanwhile weighs on both ways alike, and the way that
    // took less time per byte is kept. Called with the caller mutex held.
    void TryOneWay(char* first, char* end, std::size_t parts)
    {
        const bool shared = m_trials % 2 == 1;
        const auto start = std::chrono::steady_clock::now();
        if (shared)
            Share(first, end, parts);
        else
            PreparePart(first, end);
        m_trialSeconds[shared] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_trialBytes[shared] += double(end - first);
        if (++m_trials < kTrials)
            return;
        const double aloneSecondsPerByte = m_trialSeconds[0] / m_trialBytes[0];
        const double sharedSecondsPerByte = m_trialSeconds[1] / m_trialBytes[1];
        m_choice = aloneSecondsPerByte > kRequiredGain * sharedSecondsPerByte ? Choice::Shared : Choice::Alone;
    }

    // Prepares one region in parts, this thread and the helpers side by side.
    void Share(char* first, char* end, std::size_t parts)
    {
        const std::size_t bytes = std::size_t(end - first);
        {
            std::lock_guard lock(m_mutex);
            m_first = first;
            m_end = end;
            // Whole pages per part, so that no page is touched twice.
            m_partBytes = (bytes / parts + PageSize() - 1) & ~(PageSize() - 1);
            m_parts = int((bytes + m_partBytes - 1) / m_partBytes);
            m_nextPart = 0;
            m_finishedParts = 0;
            ++m_region;
        }
        m_work.notify_all();
        PrepareParts();
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [this] { return m_finishedParts == m_parts; });
    }

    void ThreadProcedure()
    {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return m_region != seen; });
                seen = m_region;
            }
            PrepareParts();
        }
    }

    // Prepares parts of the present region until none is left.
    void PrepareParts()
    {
        for (;;) {
            char* first = nullptr;
            char* end = nullptr;
            {
                std::lock_guard lock(m_mutex);
                if (m_nextPart >= m_parts)
                    return;
                first = m_first + std::size_t(m_nextPart++) * m_partBytes;
                end = std::min(m_end, first + m_partBytes);
            }
            PreparePart(first, end);
            std::lock_guard lock(m_mutex);
            if (++m_finishedParts == m_parts)
                m_finished.notify_all();
        }
    }

    enum class Choice { Undecided, Alone, Shared };
    // Eight regions each way: one region's time varies too much with what
    // else runs.
    static constexpr int kTrials = 16;
    // Sharing costs the helpers' CPU time, so it must be clearly faster.
    static constexpr double kRequiredGain = 1.25;

    std::mutex m_callerMutex;
    std::atomic<Choice> m_choice = Choice::Undecided;
    int m_trials = 0;
    double m_trialSeconds[2] = {};
    double m_trialBytes[2] = {};
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_finished;
    std::size_t m_threads = 0;
    std::uint64_t m_region = 0;
    char* m_first = nullptr;
    char* m_end = nullptr;
    std::size_t m_partBytes = 0;
    int m_parts = 0;
    int m_nextPart = 0;
    int m_finishedParts = 0;
};

}

namespace FreshMemory {

void PrepareForWriting(void* start, std::size_t size)
{
    const std::uintptr_t first = (std::uintptr_t(start) + PageSize() - 1) & ~(PageSize() - 1);
    const std::uintptr_t end = (std::uintptr_t(start) + size) & ~(PageSize() - 1);
    if (end > first)
        PageToucher::Shared().Prepare(reinterpret_cast<char*>(first), reinterpret_cast<char*>(end));
}

}
