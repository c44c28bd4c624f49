#pragma once

#include <QString>

#include <optional>

// The chunks a job file holds and their order, as saves write them: each
// kind of chunk (type and subtype) with its length, and the groups whose
// chunks follow each other directly: a logger's ID and its header, a
// temperature log's ID and its record, a recording's key, its parameters
// and its samples.
//
// It follows the heads of a file and keeps the first that departs from
// this layout. Reading does not refuse a file for such a departure alone
// (the file's byte sum vouches for it); but in a file refused for its
// damage, the first departure is where the damage began: a changed type or
// length shows there, while the read goes on to fail chunks later, or only
// at the byte sum.
class ChunkLayout
{
public:
    // A head that departs from the layout: its chunk, counted from 1, the
    // byte where it begins, and what is wrong with it.
    struct Departure
    {
        qint64 number = 0;
        qint64 offset = 0;
        QString what;
    };

    // The next head of the file.
    void Follow(qint64 number, qint64 offset, qint32 type, qint32 subtype, quint32 length);
    const std::optional<Departure>& FirstDeparture() const { return m_departure; }

private:
    struct Head
    {
        qint64 number = 0;
        qint64 offset = 0;
        qint32 type = 0;
        qint32 subtype = 0;
    };

    // Whether the chunk must be followed directly by the next of its group
    // (an ID, a key, parameters), and whether it must follow the one before
    // it in its group (a header, a temperature record, parameters, samples).
    static bool leadsGroup(const Head& head);
    static bool followsInGroup(const Head& head);
    // Whether `next` may directly follow `previous`.
    static bool mayFollow(const Head& previous, const Head& next);
    void depart(const Head& head, const QString& what);

    std::optional<Head> m_previous;
    std::optional<Departure> m_departure;
};
