/*
 * Checks whether a candidate pair can be correlated and gathers its path's length, velocity and
 * bands. The checks run in order, from missing loggers through the path search and pipe tables to
 * the path's own values, and the first failure sets the refusal.
 */
#include "correlation/ui/PreparedPair.h"

#include "correlation/ui/PairRefusalBox.h"
#include "document/LoggerMap.h"
#include "document/PipeDatabase.h"

PreparedPair PreparedPair::Of(const CLoggerMap& loggers, const CPipeNetwork& network, const CLoggerPair& candidate,
                              const PathSearchResult& search, CPipeNetwork::MaterialBands* knownBands)
{
    PreparedPair prepared;
    for (const QByteArray& logger : {candidate.loggerA, candidate.loggerB}) {
        if (!loggers.FindLogger(logger)) {
            prepared.refusal = PairRefusal::LoggerMissing(logger);
            return prepared;
        }
    }
    // Set before the path is judged, so a refusal from here on still carries the count.
    prepared.pathCount = search.GetPathCount();
    if (!search.HasPath())
        prepared.refusal = PairRefusal::NoPath();
    else if (!network.GetPathVelocity(search.pair, prepared.length, prepared.velocity, prepared.bands, nullptr,
                                      knownBands, &prepared.tablesFault))
        prepared.refusal = PairRefusalBox::OfTables(prepared.tablesFault);
    else {
        // The pair is filled in only once the velocity was obtained; OfPath then decides the
        // refusal from the values found.
        prepared.pair = search.pair;
        prepared.refusal = PairRefusal::OfPath(prepared.length, prepared.velocity, prepared.bands.GetSize(),
                                               tw::document::PipeMaterialsDatabaseFile());
    }
    return prepared;
}
