#pragma once

#include <QByteArray>
#include <QList>

// Two loggers and the pipes between them (indices into the network's pipes).
class CLoggerPair
{
public:
    // The same two loggers in either order; names compare case-sensitively.
    bool IsSamePair(const CLoggerPair& other) const
    {
        return (loggerA == other.loggerA && loggerB == other.loggerB)
            || (loggerA == other.loggerB && loggerB == other.loggerA);
    }
    bool IsDifferentPair(const CLoggerPair& other) const { return !IsSamePair(other); }
    void Reset()
    {
        loggerA.clear();
        loggerB.clear();
        path.clear();
    }

    QByteArray loggerA;
    QByteArray loggerB;
    QList<qint16> path;
};
