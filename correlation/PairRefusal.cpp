#include "correlation/PairRefusal.h"

#include "platform/text/Cp1252.h"

#include <cmath>

namespace PairRefusal {

namespace {

Reason OfTheJob(const QString& text)
{
    return {text, false};
}

Reason OutsideTheJob(const QString& text)
{
    return {text, true};
}

}

Reason NoPath()
{
    return OfTheJob(QStringLiteral("no path between the loggers"));
}

Reason DatabaseUnreadable(const QString& database, const QString& valueFault)
{
    const QString unreadable = database.isEmpty()
                                   ? QStringLiteral("the pipe-materials database could not be read")
                                   : QStringLiteral("the pipe-materials database \"%1\" could not be read").arg(database);
    return OutsideTheJob(valueFault.isEmpty() ? unreadable : unreadable + QStringLiteral(": ") + valueFault);
}

Reason LoggerMissing(const QByteArray& logger)
{
    return OfTheJob(QStringLiteral("logger %1 is not in the job").arg(tw::text::decodeCp1252(logger)));
}

Reason OfPath(float length, float velocity, int bandCount)
{
    if (!(length > 0.0f) || !std::isfinite(length))
        return OfTheJob(QStringLiteral("the path between the loggers has no length"));
    if (!(velocity > 0.0f) || !std::isfinite(velocity))
        return OfTheJob(QStringLiteral("no sound velocity for the material of its pipes"));
    // The tables were read and hold no band for a material of the job's
    // pipes: the job names a material the tables do not know.
    if (bandCount < 1)
        return OfTheJob(QStringLiteral("no band-pass filter bands for the material of its pipes"));
    return {};
}

Reason NoCommonRecordingTime()
{
    return OfTheJob(QStringLiteral("no recording time common to both loggers"));
}

Reason OfRecordings(const QByteArray& firstLogger, int firstRate, const QByteArray& secondLogger, int secondRate,
                    int commonSamples, int segmentLength, int segmentCount)
{
    // Sample against sample, the recordings must share their rate: read as
    // if both had the first one's, they would place a leak that is not there.
    if (firstRate != secondRate)
        return OfTheJob(QStringLiteral("sample rates differ: logger %1 recorded at %2 Hz, logger %3 at %4 Hz")
                            .arg(tw::text::decodeCp1252(firstLogger), QString::number(firstRate),
                                 tw::text::decodeCp1252(secondLogger), QString::number(secondRate)));
    if (firstRate <= 0)
        return OfTheJob(QStringLiteral("the recordings have no sample rate"));
    if (segmentCount < 1)
        return OfTheJob(
            QStringLiteral("no usable samples: the recordings share %1 samples, fewer than one segment of %2")
                .arg(commonSamples)
                .arg(segmentLength));
    return {};
}

Reason RunFailed()
{
    return OfTheJob(QStringLiteral("the correlation could not be computed"));
}

Reason OfShortage(CorrelationShortage shortage)
{
    switch (shortage) {
    case CorrelationShortage::None: break;
    case CorrelationShortage::Memory: return OutsideTheJob(QStringLiteral("not enough memory"));
    case CorrelationShortage::NoThreadMemory:
        return OutsideTheJob(QStringLiteral("no thread could be started for the correlation: not enough memory"));
    case CorrelationShortage::NoThreadProcessLimit:
        return OutsideTheJob(QStringLiteral("no thread could be started for the correlation: the system's limit "
                                            "on the user's processes and threads is reached"));
    }
    return RunFailed();
}

QString OfShortageInBrief(CorrelationShortage shortage)
{
    return shortage == CorrelationShortage::NoThreadProcessLimit ? QStringLiteral("thread limit reached")
                                                                 : OfShortage(CorrelationShortage::Memory).text;
}

}
