#include "correlation/PairRefusal.h"

#include "common/WordSentence.h"
#include "platform/text/Cp1252.h"

#include <cmath>

namespace PairRefusal {

namespace {

// The reasons' words: each in brief for the cell, then in full.
constexpr int kWordNoPath = 834;
constexpr int kWordNoPathFull = 835;
constexpr int kWordDatabase = 836;
constexpr int kWordDatabaseNamed = 837;
constexpr int kWordDatabaseUnreadable = 838;
constexpr int kWordDatabaseUnreadableWhy = 839;
constexpr int kWordDatabaseIncompleteFull = 840;
constexpr int kWordUnreadableBrief = 841;
constexpr int kWordIncompleteBrief = 842;
constexpr int kWordLoggerMissing = 843;
constexpr int kWordLoggerMissingFull = 844;
constexpr int kWordNoLength = 845;
constexpr int kWordNoLengthFull = 846;
constexpr int kWordNoVelocity = 847;
constexpr int kWordNoVelocityFull = 848;
constexpr int kWordNoBands = 849;
constexpr int kWordNoBandsFull = 850;
constexpr int kWordNoCommonTime = 851;
constexpr int kWordNoCommonTimeFull = 852;
constexpr int kWordRatesDiffer = 853;
constexpr int kWordRatesDifferFull = 854;
constexpr int kWordNoRate = 855;
constexpr int kWordNoRateFull = 856;
constexpr int kWordTooFewSamples = 857;
constexpr int kWordTooFewSamplesFull = 858;
constexpr int kWordNotComputed = 859;
constexpr int kWordNotComputedFull = 860;
constexpr int kWordNoMemory = 861;
constexpr int kWordNoThreadMemory = 862;
constexpr int kWordThreadLimit = 863;
constexpr int kWordThreadLimitFull = 864;

// Word `number` of the program's table, with the names (files, loggers,
// figures) put in where its %s stand.
template <typename... Names>
QString Word(int number, const Names&... names)
{
    return tw::words::WordSentence(tw::words::ProgramWord(number), names...);
}

// "the pipe-materials database", with its file's name when it is known.
QString DatabaseNamed(const QString& database)
{
    return database.isEmpty() ? Word(kWordDatabase) : Word(kWordDatabaseNamed, database);
}

}

Reason NoPath()
{
    return {Word(kWordNoPath), Word(kWordNoPathFull)};
}

Reason DatabaseUnreadable(const QString& database, const QString& reason)
{
    return {Word(kWordUnreadableBrief),
            reason.isEmpty() ? Word(kWordDatabaseUnreadable, DatabaseNamed(database))
                             : Word(kWordDatabaseUnreadableWhy, DatabaseNamed(database), reason),
            true};
}

Reason DatabaseIncomplete(const QString& database, const QString& fault)
{
    return {Word(kWordIncompleteBrief), Word(kWordDatabaseIncompleteFull, DatabaseNamed(database), fault), true};
}

Reason LoggerMissing(const QByteArray& logger)
{
    const QString name = tw::text::decodeCp1252(logger);
    return {Word(kWordLoggerMissing, name), Word(kWordLoggerMissingFull, name)};
}

Reason OfPath(float length, float velocity, int bandCount, const QString& database)
{
    if (!(length > 0.0f) || !std::isfinite(length))
        return {Word(kWordNoLength), Word(kWordNoLengthFull)};
    if (!(velocity > 0.0f) || !std::isfinite(velocity))
        return {Word(kWordNoVelocity), Word(kWordNoVelocityFull)};
    // The tables were read and hold no band for the materials of the job's
    // pipes: what they lack, a run with other tables may find.
    if (bandCount < 1)
        return {Word(kWordNoBands), Word(kWordNoBandsFull, DatabaseNamed(database)), true};
    return {};
}

Reason NoCommonRecordingTime()
{
    return {Word(kWordNoCommonTime), Word(kWordNoCommonTimeFull)};
}

Reason OfRecordings(const QByteArray& firstLogger, int firstRate, const QByteArray& secondLogger, int secondRate,
                    int commonSamples, int segmentLength, int segmentCount)
{
    // Sample against sample, the recordings must share their rate: read as
    // if both had the first one's, they would place a leak that is not there.
    if (firstRate != secondRate)
        return {Word(kWordRatesDiffer),
                Word(kWordRatesDifferFull, tw::text::decodeCp1252(firstLogger), QString::number(firstRate),
                     tw::text::decodeCp1252(secondLogger), QString::number(secondRate))};
    if (firstRate <= 0)
        return {Word(kWordNoRate), Word(kWordNoRateFull)};
    if (segmentCount < 1)
        return {Word(kWordTooFewSamples),
                Word(kWordTooFewSamplesFull, QString::number(commonSamples), QString::number(segmentLength))};
    return {};
}

Reason RunFailed()
{
    return {Word(kWordNotComputed), Word(kWordNotComputedFull)};
}

Reason OfShortage(CorrelationShortage shortage)
{
    const QString memory = Word(kWordNoMemory);
    switch (shortage) {
    case CorrelationShortage::None: break;
    case CorrelationShortage::Memory: return {memory, memory, true};
    case CorrelationShortage::NoThreadMemory: return {memory, Word(kWordNoThreadMemory), true};
    case CorrelationShortage::NoThreadProcessLimit: return {Word(kWordThreadLimit), Word(kWordThreadLimitFull), true};
    }
    return RunFailed();
}

}
