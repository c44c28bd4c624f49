#include "platform/settings/PathBytes.h"

#include <QFile>

#include <climits>
#include <unistd.h>

namespace tw::settings {

bool IsPathText(const QByteArray& bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString ShownPath(const QByteArray& bytes)
{
    QString shown;
    for (qsizetype at = 0; at < bytes.size();) {
        // The longest run of text that starts here, a character at most.
        qsizetype length = 4;
        while (length > 0 && !IsPathText(bytes.mid(at, length)))
            --length;
        if (length == 0) {
            shown += QStringLiteral("\\x%1").arg(uchar(bytes[at]), 2, 16, QChar(u'0'));
            ++at;
        } else {
            shown += QFile::decodeName(bytes.mid(at, length));
            at += length;
        }
    }
    return shown;
}

QString PathNotTextReason(const QByteArray& bytes, const QString& what)
{
    if (IsPathText(bytes))
        return QString();
    return QStringLiteral("\"%1\" (%2: its name is not UTF-8 text, in which the program names its files)")
        .arg(ShownPath(bytes), what);
}

QByteArray ProgramFolderBytes()
{
    QByteArray program(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), size_t(program.size()));
    if (length <= 0 || length >= program.size())
        return QByteArray();
    program.truncate(length);
    const qsizetype slash = program.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : program.left(slash);
}

}
