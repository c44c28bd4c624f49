/*
 * Connects the job document to the model's text and sound file functions: the methods hand over
 * the job's loggers, and the pipe network where the layout is concerned, and turn the outcome into
 * a bool. Methods that change the job call SetModifiedFlag only once the model has finished,
 * because with automatic saving on that call writes the job file at once. Layout changes also post
 * a refresh to the views, while recording and wave imports leave updating the views to their
 * caller. The commands that ask for a file name pass it to the same read and write methods that
 * other callers use.
 */
#include "document/ui/BellvaneDoc.h"

#include "document/RecordingTextFile.h"
#include "document/StoreLatchJob.h"
#include "document/TextExports.h"
#include "document/TextFormatSupport.h"
#include "document/ui/LoggerRenamesHint.h"

// The job's text and sound files. Their formats belong to the model; here
// the job marks itself modified and tells its views after each import.

namespace {

const QString kTopographyFilter = QStringLiteral("Tidewhirl Topography File (*.twt)");
const QString kTopographyExtension = QStringLiteral("twt");
const QString kRecordingFilter =
    QStringLiteral("Tidewhirl Recording File (*.twr);;Text File (*.txt);;All Files (*)");
const QString kRecordingExtension = QStringLiteral("twr");

}

bool CBellvaneDoc::WriteRecordingFile(const QByteArray& key, const QString& path)
{
    return tw::document::WriteRecordingFile(m_loggers, key, path);
}

bool CBellvaneDoc::ExportRecordingFile(const QByteArray& key)
{
    const QString path = tw::document::AskForOutputFileName(kRecordingFilter, kRecordingExtension, GetPathName());
    // An empty path means no file was chosen, and the short circuit then keeps the write from
    // running.
    return !path.isEmpty() && WriteRecordingFile(key, path);
}

bool CBellvaneDoc::ReadRecordingFile(const QString& path)
{
    const tw::document::RecordingImport result = tw::document::ReadRecordingFile(m_loggers, path);
    if (result == tw::document::RecordingImport::Imported)
        SetModifiedFlag(true);
    // A file that opened but brought nothing in still gives true, with the job left unmodified; a
    // caller cannot take true as proof of an import.
    return result != tw::document::RecordingImport::NotOpened;
}

bool CBellvaneDoc::ImportWaveFile(const QString& path)
{
    if (!tw::document::ImportWaveFile(m_loggers, path))
        return false;
    SetModifiedFlag(true);
    return true;
}

bool CBellvaneDoc::WriteTopographyFile(const QString& path, const tw::document::LoggerRenames& renames)
{
    return tw::document::WriteTopographyFile(m_loggers, m_pipeNetwork, path, renames);
}

bool CBellvaneDoc::ReadTopographyFile(const QString& path)
{
    if (tw::document::ReadTopographyFile(m_loggers, m_pipeNetwork, path) != tw::document::TopographyImport::Imported)
        return false;
    SetModifiedFlag(true);
    PostLayoutRefresh(false);
    return true;
}

void CBellvaneDoc::SaveTopographyFileAs()
{
    const QString path = tw::document::AskForOutputFileName(kTopographyFilter, kTopographyExtension, GetPathName());
    if (!path.isEmpty())
        WriteTopographyFile(path);
}

void CBellvaneDoc::LoadTopographyFile()
{
    const QString path = tw::document::AskForFileName(tw::ui::FileRequest::OpenFile, kTopographyFilter,
                                                      kTopographyExtension);
    if (!path.isEmpty())
        ReadTopographyFile(path);
}

bool CBellvaneDoc::ChangeLoggerIdentities(const tw::document::LoggerRenames& renames)
{
    const tw::document::IdentityChange change =
        tw::document::ChangeLoggerIdentities(m_loggers, m_pipeNetwork, renames);
    // Loggers can be deleted even when the layout import did not succeed, so either outcome alone
    // counts as a change.
    if (change.import != tw::document::TopographyImport::Imported && !change.loggersDeleted)
        return false;
    SetModifiedFlag(true);
    // Every open window of the job lists the loggers as they are now: the
    // layout's palette offers the unplaced ones under their new names, and
    // a window that keeps names of its own renames them.
    CLoggerRenamesHint renamed(change.import == tw::document::TopographyImport::Imported
                                   ? renames
                                   : tw::document::LoggerRenames());
    // The hint lives on this function's stack: a view that needs the renames after its update must
    // copy them. After a deletion without an import it carries an empty set, so no view renames
    // anything.
    UpdateAllViews(nullptr, kHintLoggersChanged, &renamed);
    PostLayoutRefresh(false);
    return true;
}

bool CBellvaneDoc::ExportTemperatureTable()
{
    return tw::document::ExportTemperatureTable(m_loggers, GetPathName());
}

bool CBellvaneDoc::ExportRecordingHeaders(const QByteArray& key)
{
    return tw::document::ExportRecordingHeaders(m_loggers, key, GetPathName());
}

bool CBellvaneDoc::WriteLoggerCounterTable()
{
    return tw::document::WriteLoggerCounterTable(m_loggers);
}

bool CBellvaneDoc::WriteCounterReport()
{
    return tw::document::WriteCounterReport(m_loggers);
}

bool CBellvaneDoc::RunStoreLatchJob()
{
    bool countersWritten = false;
    const bool done = tw::document::RunStoreLatchJob(this, m_loggers, &countersWritten);
    // The counters matter only when the job succeeded: done with countersWritten false records
    // OutputNotWritable (2), yet the method still returns true.
    if (!done)
        SetUnattendedRunResult(UnattendedRunResult::JobFailed);
    else
        SetUnattendedRunResult(countersWritten ? UnattendedRunResult::JobDone : UnattendedRunResult::OutputNotWritable);
    return done;
}
