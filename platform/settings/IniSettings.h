#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tw::settings {

// Where a settings text cannot be read as such: the line, counted from 1,
// and what is wrong there.
struct IniDamage
{
    int line = 0;
    QString what;
};

// The settings of one INI file, held in memory and read and written as the
// toolkit's own INI text (QSettings' IniFormat): sections and names
// percent-encoded ("[Comms%20Port%20Map]"), values escaped and quoted the
// toolkit's way, sections and values in order of their names. What the
// toolkit writes this reads, and what this writes the toolkit reads. Groups
// and keys are used as with QSettings ("Section/Name", beginGroup()).
//
// A value read and not changed is written back as the very text it was
// read from, so that nothing another program stored is altered by a store
// that does not know its kind. The changes made since the text was read are
// kept apart, so that they can be put into a newer text of the same file.
class IniSettings
{
public:
    // Takes the settings of `text`, dropping everything held before. A text
    // with lines that are no settings (a line without "=", a section without
    // "]", binary data, a quote left open at the end of its line) gives what
    // it holds besides them, and the first damaged line.
    std::optional<IniDamage> Read(const QByteArray& text);

    // The text of what is held now.
    QByteArray Text() const;

    bool HasChanges() const { return !m_changes.isEmpty(); }
    // Makes the values set and removed here since Read() the changes of
    // `newer` too: the same file read again later.
    void ApplyChangesTo(IniSettings& newer) const;

    void beginGroup(const QString& group);
    void endGroup();
    QString group() const;

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // The same, with each byte of the file's text that is no UTF-8 (a line
    // typed in by hand in another encoding), which value() reads as U+FFFD,
    // kept as tw::settings::TextKeepingBytes keeps it.
    QVariant valueKeepingBytes(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    // The key and everything below it; in a group, remove("") empties it.
    void remove(const QString& key);
    QStringList childKeys() const;

private:
    QString fullKey(const QString& key) const;
    void store(const QString& key, const QByteArray& stored);
    void erase(const QString& key);

    // Each value's text as the file holds it, by key.
    QMap<QString, QByteArray> m_entries;
    // Each value set or removed since Read(): its new text, or nothing.
    QMap<QString, std::optional<QByteArray>> m_changes;
    QStringList m_groups;
};

}
