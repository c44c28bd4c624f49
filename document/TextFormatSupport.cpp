#include "document/TextFormatSupport.h"

#include "common/AppSettings.h"
#include "document/DataConvert.h"
#include "document/ModelServices.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw::document {

namespace {

// The name the program's registry key and its error boxes carry.
constexpr char kProductName[] = "Tidewhirl";
constexpr int kWordError = 229;

}

QString FileErrorCaption()
{
    return QString::fromLatin1(kProductName) + ' ' + tw::text::decodeCp1252(WordText(kWordError));
}

void ShowFileErrorBox(int wordNumber)
{
    tw::ui::messageService().showMessage(FileErrorCaption(), tw::text::decodeCp1252(WordText(wordNumber)));
}

QByteArray FormatVersionText(double version)
{
    const QByteArray text = FormatC("%.1f", version);
    if (text.contains(".0"))
        return FormatC("%d", static_cast<int>(version));
    return text;
}

QString ExportFilePath(const QString& fileName)
{
    const CAppSettings* settings = GetAppSettings();
    const QByteArray folder = settings ? settings->exportFolder : QByteArray();
    return folder.isEmpty() ? fileName : QDir(QFile::decodeName(folder)).filePath(fileName);
}

QString AskForFileName(tw::ui::FileRequest::Kind kind, const QString& filter, const QString& extension)
{
    const CAppSettings* settings = GetAppSettings();
    const QString folder = settings ? QFile::decodeName(settings->defaultOpenPath) : QString();
    QString path = tw::ui::messageService().chooseFile(
        tw::ui::FileRequest {kind, QString(), QDir(folder).exists() ? folder : QString(), filter}, nullptr);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += '.' + extension;
    return path;
}

}
