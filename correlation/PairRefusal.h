#pragma once

#include "correlation/CorrelationRunEnd.h"

#include <QByteArray>
#include <QString>

// Why the exhaustive correlation cannot correlate a pair of loggers, or one
// recording time of a pair: the words that follow the pair's failed text
// where an unattended run names the pair. The checks give an empty text
// when nothing stands in the way.
namespace PairRefusal {

// The pair is not set up at all.
QString NoPath();
// The pipe-materials database named, when it is known, and the value one
// of its tables holds that its column cannot take, when that is why.
QString DatabaseUnreadable(const QString& database, const QString& valueFault = {});
QString LoggerMissing(const QByteArray& logger);
// The path's total length and length-weighted velocity (both in the job's
// unit) and the number of band-pass bands of its materials.
QString OfPath(float length, float velocity, int bandCount);

// One recording time.
QString NoCommonRecordingTime();
// The two loggers' sample rates (hertz); the samples both recordings hold,
// the transform's half length N (one segment) and the segments that fit.
QString OfRecordings(const QByteArray& firstLogger, int firstRate, const QByteArray& secondLogger, int secondRate,
                     int commonSamples, int segmentLength, int segmentCount);

// The run itself failed.
QString RunFailed();
// The machine stood in the way: too little memory for the run, or no
// correlation thread could be made (for memory, or for the system's limit
// on the user's processes and threads).
QString OfShortage(CorrelationShortage shortage);
// The same in a few words, for a cell of the matrix.
QString OfShortageInBrief(CorrelationShortage shortage);

}
