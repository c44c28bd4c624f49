/*
 * Turns word-table numbers, settings and dialog answers into the boxes, paths and version text
 * that the text formats use. Word texts are decoded from code page 1252 before they reach a box,
 * and the error boxes here share one caption. Asking for an output file builds on the plain file
 * question, then runs the check against the open job, so a caller gets either a usable name or an
 * empty one.
 */
#include "document/TextFormatSupport.h"

#include "common/AppSettings.h"
#include "common/WordSentence.h"
#include "document/DataConvert.h"
#include "document/ModelServices.h"
#include "platform/text/Cp1252.h"
#include "platform/text/WriteTarget.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw::document {

namespace {

// The name the program's registry key and its error boxes carry.
constexpr char kProductName[] = "Tidewhirl";
constexpr int kWordError = 229;
constexpr int kWordOutputOverJob = 725;

}

QString FileErrorCaption()
{
    return QString::fromLatin1(kProductName) + ' ' + tw::text::decodeCp1252(WordText(kWordError));
}

void ShowFileErrorBox(int wordNumber)
{
    tw::ui::messageService().showMessage(FileErrorCaption(), tw::text::decodeCp1252(WordText(wordNumber)));
}

// The three-argument arg() fills its markers in one pass, so a path that itself holds "%3" is
// shown unchanged.
void ShowFileErrorBox(int wordNumber, const QString& path, const QString& reason)
{
    // Named in full: the exports of fixed names go to a folder the reader
    // need not know.
    tw::ui::messageService().showMessage(FileErrorCaption(),
                                         QStringLiteral("%1 %2: %3").arg(tw::text::decodeCp1252(WordText(wordNumber)),
                                                                         QFileInfo(path).absoluteFilePath(), reason));
}

bool RefuseOutputOverJob(const QString& output, const QString& jobPath)
{
    if (!tw::text::writingReplaces(output, jobPath))
        return false;
    tw::ui::messageService().showMessage(
        FileErrorCaption(),
        tw::words::WordSentence(WordText(kWordOutputOverJob), output, jobPath),
        tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error);
    return true;
}

QByteArray FormatVersionText(double version)
{
    const QByteArray text = FormatC("%.1f", version);
    // With one decimal printed, ".0" can match only zero tenths: 2.0 gives "2.0" and is written
    // "2", while 2.5 stays "2.5".
    if (text.contains(".0"))
        return FormatC("%d", static_cast<int>(version));
    return text;
}

QString ExportFilePath(const QString& fileName)
{
    const CAppSettings* settings = GetAppSettings();
    // Missing settings count as an empty folder setting.
    const QByteArray folder = settings ? settings->exportFolder : QByteArray();
    return folder.isEmpty() ? fileName : QDir(QFile::decodeName(folder)).filePath(fileName);
}

QString AskForFileName(tw::ui::FileRequest::Kind kind, const QString& filter, const QString& extension)
{
    const CAppSettings* settings = GetAppSettings();
    const QString folder = settings ? QFile::decodeName(settings->defaultOpenPath) : QString();
    QString path = tw::ui::messageService().chooseFile(
        tw::ui::FileRequest {kind, QString(), QDir(folder).exists() ? folder : QString(), filter}, nullptr);
    // A cancelled dialog must stay empty; adding the extension would make it look like a chosen
    // name. "layout" gains the extension, "layout.txt" keeps its own.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += '.' + extension;
    return path;
}

QString AskForOutputFileName(const QString& filter, const QString& extension, const QString& jobPath)
{
    const QString path = AskForFileName(tw::ui::FileRequest::SaveFile, filter, extension);
    // The check needs the final name, extension included. Callers cannot tell a refusal from a
    // cancel, but the refusal has already shown its box.
    return RefuseOutputOverJob(path, jobPath) ? QString() : path;
}

}
