/*
 * Picks the import route from the lower-cased text after the file name's last dot, so "a.b.WAV" is
 * a wave file.
 */
#include "app/ImportFileKind.h"

#include <QFileInfo>

ImportFileKind ImportFileKindOf(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("twr"))
        return ImportFileKind::RecordingText;
    if (extension == QLatin1String("wav"))
        return ImportFileKind::Wave;
    return ImportFileKind::Data;
}
