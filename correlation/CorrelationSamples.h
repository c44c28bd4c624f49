#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

// The samples of one recording as a correlation run reads them: the
// recording's own buffer, from the sample that lines it up with the other
// logger's recording, for at most `length` samples. The buffer is shared, so
// the job may drop the recording while a run still reads it; it is never
// copied.
struct CorrelationSamples
{
    using Buffer = std::shared_ptr<const std::vector<std::int16_t>>;

    CorrelationSamples() = default;
    // A whole buffer, or its part from `offset` on.
    CorrelationSamples(Buffer samples, std::size_t first = 0,
                       std::size_t count = std::numeric_limits<std::size_t>::max())
        : buffer(std::move(samples)), offset(first), length(count)
    {
    }

    // The buffer that an owner (a recording) holds, shared with the owner.
    template <typename Owner>
    CorrelationSamples(const std::shared_ptr<Owner>& owner, const std::vector<std::int16_t>* samples)
        : buffer(owner, samples)
    {
    }

    explicit operator bool() const { return buffer != nullptr; }

    // Samples from the offset, never more than the buffer holds.
    std::size_t size() const
    {
        if (!buffer || offset >= buffer->size())
            return 0;
        return std::min(length, buffer->size() - offset);
    }

    // The first `count` of them (all when fewer).
    std::span<const std::int16_t> First(std::size_t count) const
    {
        if (!buffer)
            return {};
        return std::span<const std::int16_t>(*buffer).subspan(std::min(offset, buffer->size()),
                                                              std::min(count, size()));
    }

    // The same samples of the same buffer.
    bool operator==(const CorrelationSamples&) const = default;

    Buffer buffer;
    std::size_t offset = 0;
    std::size_t length = std::numeric_limits<std::size_t>::max();
};
