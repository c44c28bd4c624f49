/*
 * Carries a change of logger ID through the whole job. The map is renamed first because that is
 * the one step that can refuse; after it, the network's names are replaced by exact comparison
 * with the stripped old ID, so they must be held in stripped form too.
 */
#include "document/LoggerRename.h"

#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"

namespace tw::document {

namespace {

void renameEnd(PipeEnd& end, const QByteArray& oldId, const QByteArray& newId)
{
    // Ends of other types may carry the same text as a name and are left alone.
    if (end.type == PipeEnd::kLogger && end.loggerName == oldId)
        end.loggerName = newId;
}

void renamePipe(PipeRecord& pipe, const QByteArray& oldId, const QByteArray& newId)
{
    renameEnd(pipe.endA, oldId, newId);
    renameEnd(pipe.endB, oldId, newId);
}

void renamePair(CLoggerPair& pair, const QByteArray& oldId, const QByteArray& newId)
{
    if (pair.loggerA == oldId)
        pair.loggerA = newId;
    if (pair.loggerB == oldId)
        pair.loggerB = newId;
}

}

QByteArray NormaliseTypedLoggerId(const QByteArray& typed)
{
    // The cut comes before the stripping, so "0012345678" becomes "00123456" and then "123456".
    // Unlike the map's own rule, an ID of zeros only becomes empty.
    QByteArray id = typed.left(CLoggerHeader::kIdLength);
    qsizetype zeros = 0;
    while (zeros < id.size() && id[zeros] == '0')
        ++zeros;
    return id.mid(zeros);
}

bool RenameLoggerInJob(CLoggerMap& loggers, CPipeNetwork& network, const QByteArray& oldId, const QByteArray& newId)
{
    const QByteArray from = CLoggerMap::NormaliseId(oldId);
    const QByteArray to = CLoggerMap::NormaliseId(newId);
    if (from == to)
        return loggers.FindLogger(from) != nullptr;
    if (!loggers.RenameLogger(from, to))
        return false;
    loggers.FindLogger(to)->header.loggerId = to;
    for (PipeRecord& pipe : network.pipes)
        renamePipe(pipe, from, to);
    for (LeakResult& result : network.leakResults) {
        renamePair(result.pair, from, to);
        renamePipe(result.pipe, from, to);
    }
    for (CLoggerPair& pair : network.pairList)
        renamePair(pair, from, to);
    for (QByteArray& id : network.passThroughLoggers) {
        if (id == from)
            id = to;
    }
    return true;
}

}
