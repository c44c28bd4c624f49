#pragma once

#include "correlation/CorrelationRunEnd.h"

#include <QByteArray>
#include <QString>

// Why the exhaustive correlation cannot correlate a pair of loggers, or one
// recording time of a pair: the words that follow the pair's failed text
// where an unattended run names the pair. The checks give an empty reason
// when nothing stands in the way. The reasons are words of the program's
// word table, with the names (files, loggers, figures) as they are given.
namespace PairRefusal {

// A reason in two lengths: a few words that read in a cell of the matrix,
// and the whole of it (the file, the loggers, the figures) for the run's
// line and the cell's tooltip; and where the cause lies. A cause outside
// the job (the pipe-materials database or its driver, the machine) says
// nothing of the job's pipes: a run that meets one lacks results the job
// holds, and must not stand in the place of a run that had them.
struct Reason
{
    QString brief;
    QString full;
    bool outsideJob = false;

    bool isEmpty() const { return full.isEmpty(); }
};

// The pair is not set up at all.
Reason NoPath();
// The pipe-materials database named, when it is known: it, its tables or
// its driver could not be read, for the reason given where there is one
// (as the box that told of it said). Outside the job.
Reason DatabaseUnreadable(const QString& database, const QString& reason = {});
// The database was read, but lacks a row the path's pipes need, or left
// such a row out for a value it holds (`fault` names the row). Outside the
// job.
Reason DatabaseIncomplete(const QString& database, const QString& fault);
Reason LoggerMissing(const QByteArray& logger);
// The path's total length and length-weighted velocity (both in the job's
// unit) and the number of band-pass bands of its materials; bands come
// from the pipe-materials database (named, when it is known), whose lack
// of them lies outside the job.
Reason OfPath(float length, float velocity, int bandCount, const QString& database);

// One recording time.
Reason NoCommonRecordingTime();
// The two loggers' sample rates (hertz); the samples both recordings hold,
// the transform's half length N (one segment) and the segments that fit.
Reason OfRecordings(const QByteArray& firstLogger, int firstRate, const QByteArray& secondLogger, int secondRate,
                    int commonSamples, int segmentLength, int segmentCount);

// The run itself failed.
Reason RunFailed();
// The machine stood in the way: too little memory for the run, or no
// correlation thread could be made (for memory, or for the system's limit
// on the user's processes and threads). Outside the job.
Reason OfShortage(CorrelationShortage shortage);

}
