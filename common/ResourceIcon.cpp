/*
 * Finds a program's built-in PNG by number, testing that it exists because a QIcon made from a
 * missing path is not null.
 */
#include "common/ResourceIcon.h"

#include <QFile>

QIcon ResourceIcon(const QString& program, int resourceId)
{
    const QString path = QStringLiteral(":/%1/icons/%2.png").arg(program).arg(resourceId);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
