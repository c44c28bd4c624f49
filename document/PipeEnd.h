#pragma once

#include <QByteArray>

// One end of a pipe: a logger, a join or nothing.
struct PipeEnd
{
    static constexpr qint32 kUnconnected = 0;
    static constexpr qint32 kLogger = 1;
    static constexpr qint32 kJoin = 2;

    PipeEnd() = default;
    explicit PipeEnd(qint16 join) : type(kJoin), joinId(join) {}
    explicit PipeEnd(const QByteArray& logger) : type(kLogger), loggerName(logger) {}

    // Loggers compare by name (case-sensitive), joins by id; an unconnected
    // end equals nothing, not even another unconnected end.
    bool operator==(const PipeEnd& other) const
    {
        if (type != other.type)
            return false;
        if (type == kLogger)
            return loggerName == other.loggerName;
        if (type == kJoin)
            return joinId == other.joinId;
        return false;
    }

    qint32 type = kUnconnected;
    QByteArray loggerName = "None"; // the logger's ID for a logger end
    qint16 joinId = 0;              // the join for a join end
};
