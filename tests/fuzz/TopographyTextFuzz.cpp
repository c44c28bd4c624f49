// Topography text files: whatever is imported exports again, and the export
// imports again with the same pipes and joins.

#include "FuzzSupport.h"

#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"
#include "document/TopographyTextFile.h"

using namespace tw::document;

std::vector<QByteArray> FuzzSeeds()
{
    tw::fuzz::SetUp();
    CLoggerMap loggers;
    for (const char* id : {"101", "102", "103"}) {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(id, logger);
        logger->onLayout = 1;
        // The last digit of the id spaces the loggers out: "101" lands at x 40, "102" at 80 and
        // "103" at 120, on one line at y 30.
        logger->x = 40 * (id[2] - '0');
        logger->y = 30;
    }
    CPipeNetwork network;
    network.joins[0] = CLayoutPoint{120, 80};
    for (const char* id : {"101", "102", "103"}) {
        PipeRecord pipe;
        pipe.endA = PipeEnd(QByteArray(id));
        // The qint16 makes this end a join number, where the QByteArray above makes a logger id.
        // The three pipes thus meet in join 0, placed above at 120, 80.
        pipe.endB = PipeEnd(qint16(0));
        // A fractional length, so that the seed text has a number with a decimal part.
        pipe.length = 95.5f;
        pipe.soundVelocity = 1250;
        pipe.materialId = 2;
        pipe.diameterRangeId = 4;
        network.AddPipe(pipe);
    }
    network.SetBackground(1, "street.bmp", 100, 120);
    const QString path = tw::fuzz::ScratchPath(QStringLiteral("seed.twt"));
    tw::fuzz::Check(WriteTopographyFile(loggers, network, path));
    return {tw::fuzz::ReadFile(path)};
}

TW_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = tw::fuzz::ScratchPath(QStringLiteral("input.twt"));
    const QString saved = tw::fuzz::ScratchPath(QStringLiteral("saved.twt"));
    tw::fuzz::WriteFile(input, data, size);
    CLoggerMap loggers;
    CPipeNetwork network;
    if (ReadTopographyFile(loggers, network, input) != TopographyImport::Imported)
        return 0;
    // Writing must succeed for whatever was imported; a refusal here aborts.
    tw::fuzz::Check(WriteTopographyFile(loggers, network, saved));
    // The second import goes into an empty map and network, so the counts below come from the
    // saved file alone.
    CLoggerMap loggersAgain;
    CPipeNetwork again;
    tw::fuzz::Check(ReadTopographyFile(loggersAgain, again, saved) == TopographyImport::Imported);
    // Pipes and joins are compared by number: the seed's three pipes and one join must come back
    // as three and one.
    tw::fuzz::Check(again.pipes.size() == network.pipes.size());
    tw::fuzz::Check(again.joins.GetCount() == network.joins.GetCount());
    return 0;
}
