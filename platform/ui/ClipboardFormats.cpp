#include "platform/ui/ClipboardFormats.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace tw::ui {

namespace {

constexpr char kMimePrefix[] = "application/x-";

struct Registry
{
    QMutex mutex;
    QHash<QString, QByteArray> names;  // MIME type -> registered name
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Letters and digits stay (lower case); anything else is one '-', since a
// MIME subtype allows neither ':' nor blanks.
QString MimeTypeOf(const QByteArray& name)
{
    QString type = QString::fromLatin1(kMimePrefix);
    bool dash = false;
    for (const char character : name) {
        const bool plain = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
            || (character >= '0' && character <= '9');
        if (plain) {
            type += QChar::fromLatin1(character).toLower();
            dash = false;
        } else if (!dash) {
            type += QLatin1Char('-');
            dash = true;
        }
    }
    return type;
}

}

QString RegisterClipboardFormat(const QByteArray& name)
{
    if (name.isEmpty())
        return QString();
    const QString type = MimeTypeOf(name);
    Registry& formats = registry();
    const QMutexLocker lock(&formats.mutex);
    // Two names that differ only in case or punctuation would share a type:
    // the first one keeps it.
    const auto found = formats.names.constFind(type);
    if (found != formats.names.constEnd() && found.value() != name)
        return QString();
    formats.names.insert(type, name);
    return type;
}

QByteArray RegisteredClipboardFormatName(const QString& mimeType)
{
    Registry& formats = registry();
    const QMutexLocker lock(&formats.mutex);
    return formats.names.value(mimeType);
}

}
