/*
 * Splits a positive number of seconds into days, hours, minutes and seconds by whole division and
 * joins them into one text.
 */
#include "app/CountdownText.h"

QString CountdownText(qint64 secondsToStart, int recordingCount)
{
    const qint64 d = secondsToStart;
    if (d <= 0)
        return {};
    const qint64 days = d / 86400;
    // 93784 s are 26 whole hours; less 1 day of 24 that leaves 2.
    const qint64 hours = d / 3600 - days * 24;
    const qint64 minutes = d / 60 - (d / 3600) * 60;
    const qint64 seconds = d - (d / 60) * 60;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString text = QStringLiteral("%1:%2:%3  (%4)").arg(two(hours), two(minutes), two(seconds)).arg(recordingCount);
    if (days > 0)
        text.prepend(QStringLiteral("%1 Days ").arg(days));
    return text;
}
