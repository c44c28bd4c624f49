#include "document/TextExports.h"

#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"
#include "document/Recording.h"
#include "document/TextFileWriter.h"
#include "document/TextFormatSupport.h"
#include "platform/text/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <vector>

namespace tw::document {

namespace {

constexpr int kTemperatureColumnWidth = 11;
constexpr int kHeaderItemCount = 18;
constexpr char kCounterHeading[] = "Logger_ID;Sync_Counter;Sync_Time;Sync_Read_Counter;Sync_Read_Time";

struct LoggerEntry
{
    QByteArray id;
    const CLoggerData* logger;
};

std::vector<LoggerEntry> LoggersInOrder(const CLoggerMap& loggers)
{
    std::vector<LoggerEntry> entries;
    CLoggerIterator iterator(loggers);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id))
        entries.push_back({id, logger});
    return entries;
}

// A text in its column, the column's last character kept as a space so that
// neighbouring columns never run together.
QByteArray Cell(const QByteArray& text)
{
    return text.left(kTemperatureColumnWidth - 1).leftJustified(kTemperatureColumnWidth, ' ');
}

// Readings to four decimals; a value too wide for that goes in exponent
// form rather than be cut.
QByteArray TemperatureText(float celsius)
{
    const QByteArray text = FormatC("%.4f", double {celsius});
    return text.size() < kTemperatureColumnWidth ? text : FormatC("%.3e", double {celsius});
}

QByteArray TemperatureTable(const CLoggerMap& loggers)
{
    const std::vector<LoggerEntry> entries = LoggersInOrder(loggers);
    QByteArray table = "End Times:\n";
    for (const LoggerEntry& entry : entries) {
        // The end time to the minute: readings are minutes apart.
        const QString end =
            QLocale::c().toString(entry.logger->temperatureLog.endTime, QStringLiteral("MMM dd yyyy, hh:mmAP"));
        table += entry.id + " - " + end.toLatin1() + '\n';
    }
    table += '\n';
    QByteArray heading;
    QByteArray rule;
    for (const LoggerEntry& entry : entries) {
        heading += Cell(entry.id);
        rule += Cell("-----");
    }
    table += heading + " \n" + rule + " \n";
    for (int index = 0; index < CTemperatureLog::kSamples; ++index) {
        QByteArray row;
        for (const LoggerEntry& entry : entries) {
            const std::vector<float>& samples = entry.logger->temperatureLog.samples;
            row += Cell(index < static_cast<int>(samples.size()) ? TemperatureText(samples[index]) : QByteArray());
        }
        table += row + " \n";
    }
    return table + '\n';
}

// A row of header items, each at the sum of the widths before it.
QByteArray HeaderRow(const CRecording& recording, const QByteArray& loggerId, bool names)
{
    QByteArray row;
    int offset = 0;
    for (int index = 0; index < kHeaderItemCount; ++index) {
        int width = 0;
        const std::optional<QByteArray> text =
            recording.FormatHeaderItems(index, loggerId, names, false, width, nullptr);
        const int columns = width * 4;
        if (row.size() < offset + text->size())
            row = row.leftJustified(offset + text->size(), ' ');
        row.replace(offset, text->size(), *text);
        offset += columns;
    }
    return row.leftJustified(offset, ' ');
}

QByteArray HeaderTable(const CLoggerMap& loggers, const QByteArray& key)
{
    QByteArray table;
    for (const LoggerEntry& entry : LoggersInOrder(loggers)) {
        const std::shared_ptr<const CRecording> recording = entry.logger->GetRecording(key);
        if (!recording)
            continue;
        if (table.isEmpty())
            table += HeaderRow(*recording, entry.id, true) + '\n';
        table += HeaderRow(*recording, entry.id, false) + '\n';
    }
    return table + '\n';
}

// A file that could not be written whole leaves an older one as it was;
// `reason`, when given, then says why.
bool WriteWholeFileSilently(const QString& path, const QByteArray& text, QString* reason)
{
    CTextFileWriter file(path);
    if (file.IsOpen() && file.WriteLine(text) && file.Close())
        return true;
    file.Abandon();
    if (reason)
        *reason = file.ErrorString();
    return false;
}

bool WriteWholeFile(const QString& path, const QByteArray& text)
{
    QString reason;
    if (WriteWholeFileSilently(path, text, &reason))
        return true;
    ShowFileErrorBox(kWordFileCannotBeWritten, path, reason);
    return false;
}

QString AskForTextFile(const QString& jobPath)
{
    return AskForOutputFileName(QStringLiteral("Text files (*.txt)"), QStringLiteral("txt"), jobPath);
}

QByteArray StampsText(const CClockSyncRecord& stamps, const char* separator, const char* const labels[4])
{
    return labels[0] + QByteArray::number(stamps.syncCounter) + separator + labels[1]
        + CDataConvert::FormatDateText(stamps.syncTime) + separator + labels[2]
        + QByteArray::number(stamps.readSyncCounter) + separator + labels[3]
        + CDataConvert::FormatDateText(stamps.readSyncTime) + separator;
}

// The bytes a text-mode write puts on disk: each LF as CR LF, a text that
// ends in CR LF ending in one.
QByteArray OnDisk(QByteArray text)
{
    if (text.endsWith("\r\n"))
        text.remove(text.size() - 2, 1);
    return text.replace("\n", "\r\n");
}

// Keeps the reason, when asked for; always false.
bool Failed(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

// Appends to a file in the export folder, making it (and giving it its
// heading) when it is not there yet. Silent: the store-latch run, which has
// nobody to ask, tells of a failure with `reason` itself.
bool AppendToExport(const char* fileName, const QByteArray& heading, const QByteArray& text, QString* reason)
{
    const QString path = ExportFilePath(QString::fromLatin1(fileName));
    // The history and the new line go to a new file that takes the old
    // one's place only when all of it was written: a full disk never cuts
    // a line in half or loses what was there. Only a missing file is begun
    // anew: one that exists but cannot be read keeps its history, and the
    // export fails. A FIFO would hold the run until somebody wrote to it.
    QByteArray history;
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        return Failed(reason, QStringLiteral("Not a regular file"));
    if (existing.exists()) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            return Failed(reason, old.errorString());
        history = old.readAll();
        if (old.error() != QFileDevice::NoError)
            return Failed(reason, old.errorString());
    } else {
        history = heading.isEmpty() ? QByteArray() : OnDisk(heading);
    }
    QString error;
    return tw::text::saveFileAtomically(path, history + OnDisk(text), &error) || Failed(reason, error);
}

}

bool WriteTemperatureTable(const CLoggerMap& loggers, const QString& path)
{
    return WriteWholeFile(path, TemperatureTable(loggers));
}

bool WriteTemperatureTableToExport(const CLoggerMap& loggers, const QString& fileName, QString* reason)
{
    return WriteWholeFileSilently(ExportFilePath(fileName), TemperatureTable(loggers), reason);
}

bool ExportTemperatureTable(const CLoggerMap& loggers, const QString& jobPath)
{
    const QString path = AskForTextFile(jobPath);
    return !path.isEmpty() && WriteTemperatureTable(loggers, path);
}

bool WriteRecordingHeaderTable(const CLoggerMap& loggers, const QByteArray& key, const QString& path)
{
    return WriteWholeFile(path, HeaderTable(loggers, key));
}

bool ExportRecordingHeaders(const CLoggerMap& loggers, const QByteArray& key, const QString& jobPath)
{
    const QString path = AskForTextFile(jobPath);
    return !path.isEmpty() && WriteRecordingHeaderTable(loggers, key, path);
}

bool WriteLoggerCounterTable(const CLoggerMap& loggers, QString* reason)
{
    static const char* const kNoLabels[4] = {"", "", "", ""};
    QByteArray line;
    for (const LoggerEntry& entry : LoggersInOrder(loggers))
        line += entry.id + ';' + StampsText(entry.logger->header.stamps, ";", kNoLabels);
    return AppendToExport(kLoggerCounterFileName, QByteArray(kCounterHeading) + '\n', line + '\n', reason);
}

bool WriteCounterReport(const CLoggerMap& loggers, QString* reason)
{
    static const char* const kLabels[4] = {"Sync Counter: ", "Sync Time: ", "Sync Read Counter: ",
                                           "Sync Read Time: "};
    QByteArray report;
    for (const LoggerEntry& entry : LoggersInOrder(loggers)) {
        report += "Logger ID: " + entry.id + '\n' + StampsText(entry.logger->header.stamps, "\n", kLabels);
        for (const QByteArray& key : entry.logger->GetRecordingKeys())
            report += key + ' ' + QByteArray::number(entry.logger->GetRecording(key)->params.countValue) + '\n';
        report += '\n';
    }
    return AppendToExport(kCounterReportFileName, QByteArray(), report, reason);
}

}
