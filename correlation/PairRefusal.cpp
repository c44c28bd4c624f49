#include "correlation/PairRefusal.h"

#include "platform/text/Cp1252.h"

#include <cmath>

namespace PairRefusal {

Reason NoPath()
{
    return {QStringLiteral("no path"), QStringLiteral("no path between the loggers")};
}

namespace {

// "the pipe-materials database", with its file's name when it is known.
QString DatabaseNamed(const QString& database)
{
    return database.isEmpty() ? QStringLiteral("the pipe-materials database")
                              : QStringLiteral("the pipe-materials database \"%1\"").arg(database);
}

}

Reason DatabaseUnreadable(const QString& database, const QString& reason)
{
    const QString unreadable = DatabaseNamed(database) + QStringLiteral(" could not be read");
    return {QStringLiteral("materials database unreadable"),
            reason.isEmpty() ? unreadable : unreadable + QStringLiteral(": ") + reason, true};
}

Reason DatabaseIncomplete(const QString& database, const QString& fault)
{
    return {QStringLiteral("materials database incomplete"),
            DatabaseNamed(database) + QStringLiteral(" cannot serve the pipes of the path: ") + fault, true};
}

Reason LoggerMissing(const QByteArray& logger)
{
    const QString name = tw::text::decodeCp1252(logger);
    return {QStringLiteral("logger %1 missing").arg(name), QStringLiteral("logger %1 is not in the job").arg(name)};
}

Reason OfPath(float length, float velocity, int bandCount)
{
    if (!(length > 0.0f) || !std::isfinite(length))
        return {QStringLiteral("path has no length"), QStringLiteral("the path between the loggers has no length")};
    if (!(velocity > 0.0f) || !std::isfinite(velocity))
        return {QStringLiteral("no sound velocity"), QStringLiteral("no sound velocity for the material of its pipes")};
    // The tables were read and hold no band for the materials of the job's
    // pipes: what they lack, a run with other tables may find.
    if (bandCount < 1)
        return {QStringLiteral("no filter bands"),
                QStringLiteral("the pipe-materials database holds no band-pass filter bands for the material of its pipes"),
                true};
    return {};
}

Reason NoCommonRecordingTime()
{
    return {QStringLiteral("no common recording time"), QStringLiteral("no recording time common to both loggers")};
}

Reason OfRecordings(const QByteArray& firstLogger, int firstRate, const QByteArray& secondLogger, int secondRate,
                    int commonSamples, int segmentLength, int segmentCount)
{
    // Sample against sample, the recordings must share their rate: read as
    // if both had the first one's, they would place a leak that is not there.
    if (firstRate != secondRate)
        return {QStringLiteral("sample rates differ"),
                QStringLiteral("sample rates differ: logger %1 recorded at %2 Hz, logger %3 at %4 Hz")
                    .arg(tw::text::decodeCp1252(firstLogger), QString::number(firstRate),
                         tw::text::decodeCp1252(secondLogger), QString::number(secondRate))};
    if (firstRate <= 0)
        return {QStringLiteral("no sample rate"), QStringLiteral("the recordings have no sample rate")};
    if (segmentCount < 1)
        return {QStringLiteral("too few samples"),
                QStringLiteral("no usable samples: the recordings share %1 samples, fewer than one segment of %2")
                    .arg(commonSamples)
                    .arg(segmentLength)};
    return {};
}

Reason RunFailed()
{
    return {QStringLiteral("not computed"), QStringLiteral("the correlation could not be computed")};
}

Reason OfShortage(CorrelationShortage shortage)
{
    const QString memory = QStringLiteral("not enough memory");
    switch (shortage) {
    case CorrelationShortage::None: break;
    case CorrelationShortage::Memory: return {memory, memory, true};
    case CorrelationShortage::NoThreadMemory:
        return {memory, QStringLiteral("no thread could be started for the correlation: not enough memory"), true};
    case CorrelationShortage::NoThreadProcessLimit:
        return {QStringLiteral("thread limit reached"),
                QStringLiteral("no thread could be started for the correlation: the system's limit on the user's "
                               "processes and threads is reached"),
                true};
    }
    return RunFailed();
}

}
