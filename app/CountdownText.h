#pragma once

#include <QString>

// The countdown to the next recording as the main window's band shows it:
// "1 Days 02:03:04  (5)" for a start 1 day, 2 hours, 3 minutes and 4 seconds
// away with 5 recordings listed; the days are left out under a day. Empty
// when the start is now or past.
QString CountdownText(qint64 secondsToStart, int recordingCount);
