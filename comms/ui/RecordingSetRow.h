#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// One line of the Download Recording Sets dialog: a set of the suitcase's
// directory, whether it is to be downloaded and the job file it goes to.
struct RecordingSetRow
{
    bool holdsSet = false;
    bool download = false;
    QString path;
    QString dateTime;  // "dd/mm/yy hh:mm:ss" of the set's start
    std::array<QByteArray, 8> names;  // the loggers of the set, by position; empty: none
};
