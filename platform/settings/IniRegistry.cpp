#include "platform/settings/IniRegistry.h"

#include "platform/settings/PathBytes.h"
#include "platform/settings/SettingsFile.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace tw::settings {

namespace {

const QString kDwordPrefix = QStringLiteral("dword:");
// Marks a string that would otherwise read as a dword or as another string.
const QString kStringPrefix = QStringLiteral("sz:");
// Marks a string whose bytes are UTF-8 text (a file name), written as that text.
const QString kUtf8Prefix = QStringLiteral("utf8:");
// The registry's unnamed value, as registry exports name it.
const QString kUnnamedValue = QStringLiteral("@");

// The INI text takes '/' and '\' as group separators; registry names may hold
// both, so they (and the escape character itself) are percent-encoded.
QString encodeName(const QString& name)
{
    if (name.isEmpty())
        return kUnnamedValue;
    QString encoded;
    for (const QChar c : name) {
        if (c == u'%' || c == u'/' || c == u'\\' || c == u'@')
            encoded += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            encoded += c;
    }
    return encoded;
}

// The text of bytes that are UTF-8 beyond ASCII, exactly as they are;
// nothing for any other bytes.
std::optional<QString> utf8Text(const QByteArray& bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    if (decoder.hasError() || text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

bool holdsOnlyCp1252(const QString& text)
{
    return tw::text::decodeCp1252(tw::text::encodeCp1252(text)) == text;
}

// A string's bytes are the texts of the suite: Windows-1252 for names, the
// file system's UTF-8 for file names. Windows-1252 is written unmarked, as
// the text it stands for: the plain text a user types into the file by hand
// is read as such a name (see decodeValue), and a name written reads as
// what it says. UTF-8 beyond ASCII is marked and written as its own text, so
// that a folder such as "Aufträge" reads as it is in the file and comes back
// byte for byte.
QString encodeValue(const RegistryValue& value)
{
    if (const auto number = value.toDword())
        return kDwordPrefix + QStringLiteral("%1").arg(*number, 8, 16, QChar(u'0'));
    if (const std::optional<QString> utf8 = utf8Text(value.data))
        return kUtf8Prefix + *utf8;
    const QString text = tw::text::decodeCp1252(value.data);
    if (text.startsWith(kDwordPrefix) || text.startsWith(kStringPrefix) || text.startsWith(kUtf8Prefix))
        return kStringPrefix + text;
    return text;
}

RegistryValue decodeValue(const QString& stored)
{
    if (stored.startsWith(kDwordPrefix)) {
        bool ok = false;
        const QString digits = stored.mid(kDwordPrefix.size());
        const quint32 number = digits.toUInt(&ok, 16);
        if (ok && digits.size() == 8)
            return RegistryValue::dword(number);
    }
    const bool utf8 = stored.startsWith(kUtf8Prefix);
    const QString text = stored.mid(utf8                               ? kUtf8Prefix.size()
                                    : stored.startsWith(kStringPrefix) ? kStringPrefix.size()
                                                                       : 0);
    // Bytes typed in by hand that are no UTF-8 are the value's own, as the
    // bytes of a string written are: a file name read as the text they
    // decode to would name another file.
    if (const std::optional<QByteArray> bytes = KeptBytes(text))
        return RegistryValue::string(*bytes);
    if (utf8)
        return RegistryValue::string(text.toUtf8());
    // A text typed in by hand with characters Windows-1252 does not have is
    // no name of the suite's: it is taken as the file system's text.
    return RegistryValue::string(holdsOnlyCp1252(text) ? tw::text::encodeCp1252(text) : text.toUtf8());
}

class IniRegistryKey : public RegistryKey
{
public:
    IniRegistryKey(const QString& fileName, bool readOnly) : m_file(fileName), m_readOnly(readOnly) {}

    std::optional<RegistryValue> value(const QString& section, const QString& name) const override
    {
        const QVariant stored = m_file.Settings().valueKeepingBytes(path(section, name));
        if (!stored.isValid())
            return std::nullopt;
        // An unquoted text with commas, typed in by hand, comes back as a list.
        if (stored.typeId() == QMetaType::QStringList)
            return decodeValue(stored.toStringList().join(u','));
        return decodeValue(stored.toString());
    }

    bool setValue(const QString& section, const QString& name, const RegistryValue& value) override
    {
        if (m_readOnly)
            return false;
        m_file.Settings().setValue(path(section, name), encodeValue(value));
        if (!m_holding)
            save();
        return true;
    }

    QString unsavedReason() const override { return m_unsaved; }

    void holdWrites() override { m_holding = true; }

    void writeHeld() override
    {
        m_holding = false;
        save();
    }

private:
    // A file that does not take the values leaves them held for this run.
    void save()
    {
        if (m_file.Save())
            m_unsaved.clear();
        else
            m_unsaved = QStringLiteral("%1 (%2)").arg(m_file.FileName(), m_file.ErrorString());
    }

    static QString path(const QString& section, const QString& name)
    {
        return section.isEmpty() ? encodeName(name) : encodeName(section) + u'/' + encodeName(name);
    }

    mutable SettingsFile m_file;
    bool m_readOnly;
    bool m_holding = false;
    QString m_unsaved;
};

}

IniRegistry::IniRegistry(const QString& folder) : m_folder(folder) {}

QString IniRegistry::fileName(const QString& company, const QString& product) const
{
    const QString base = product.isEmpty() ? company : company + u'/' + product;
    if (!m_folder.isEmpty())
        return QDir(m_folder).filePath(base + QStringLiteral(".ini"));
    return SettingsFile::UserFileName(company, product, QStringLiteral("ini"));
}

std::unique_ptr<RegistryKey> IniRegistry::openKey(const QString& company, const QString& product, bool readOnly)
{
    const QString file = fileName(company, product);
    if (file.isEmpty() || (readOnly && !QFile::exists(file)))
        return nullptr;
    if (!readOnly && !QDir().mkpath(QFileInfo(file).absolutePath()))
        return nullptr;
    return std::make_unique<IniRegistryKey>(file, readOnly);
}

}
