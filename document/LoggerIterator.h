#pragma once

#include <QByteArray>
#include <QList>

class CLoggerData;
class CLoggerMap;

// Walks a logger map in ascending numeric order of the IDs, the order of
// every list, chart and file that shows loggers. An ID's numeric value is its
// leading decimal digits (0 when it has none), so IDs made of letters come
// first; numerically equal IDs come out in the reverse of the map's order.
class CLoggerIterator
{
public:
    explicit CLoggerIterator(const CLoggerMap& map);

    // The next logger and its ID; null at the end. Loggers removed from the
    // map since the iterator was built are passed over.
    CLoggerData* GetFirst(QByteArray& id);
    CLoggerData* GetNext(QByteArray& id);

    const QList<QByteArray>& GetIds() const { return m_ids; }

    // The ID's leading decimal number as the C library's atoi reads it,
    // held to the int range.
    static int NumericValue(const QByteArray& id);

private:
    QList<QByteArray> m_ids;
    qsizetype m_position = 0;
    const CLoggerMap& m_map;
};
