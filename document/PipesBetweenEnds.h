#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace tw::document {

// The first pipe between each two ends, by a key of the two end numbers:
// one flat table, at most half full, probed from a place the key's bits
// scatter, so a lookup mostly reads a single entry.
class PipesBetweenEnds
{
public:
    explicit PipesBetweenEnds(qsizetype pipes);

    // Keeps the pipe already held for the two ends.
    void AddFirst(quint64 key, qsizetype pipe)
    {
        Entry& entry = m_entries[Place(key)];
        if (entry.key == kEmpty)
            entry = Entry{key, pipe};
    }
    // -1 when no pipe joins the two ends.
    qsizetype Find(quint64 key) const { return m_entries[Place(key)].pipe; }

private:
    static constexpr quint64 kEmpty = ~quint64(0);
    struct Entry
    {
        quint64 key;
        qsizetype pipe;
    };

    // The entry of the key, or the empty one where it would go.
    std::size_t Place(quint64 key) const
    {
        const std::size_t mask = m_entries.size() - 1;
        std::size_t place = std::size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift);
        while (m_entries[place].key != key && m_entries[place].key != kEmpty)
            place = (place + 1) & mask;
        return place;
    }

    std::vector<Entry> m_entries;
    int m_shift = 0;
};

}
