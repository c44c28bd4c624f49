#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

// The program's settings key as the registry holds it: sections (sub-keys)
// of values, each value typed. The type matters to the readers: a number
// stored as text is not a number.
namespace tw::settings {

struct RegistryValue
{
    enum class Type { String, Dword };

    Type type = Type::String;
    // A string's bytes without a terminator, or a dword's 4 bytes
    // little-endian, as the registry hands either to a reader.
    QByteArray data;

    static RegistryValue string(const QByteArray& text) { return {Type::String, text}; }
    static RegistryValue dword(quint32 value);

    // The number, when this is a dword.
    std::optional<quint32> toDword() const;

    bool operator==(const RegistryValue&) const = default;
};

// An open product key. Every call opens and closes its own section, as the
// registry does; an empty section is the product key itself.
class RegistryKey
{
public:
    virtual ~RegistryKey() = default;

    // The value, or nothing when the section or the value does not exist.
    virtual std::optional<RegistryValue> value(const QString& section, const QString& name) const = 0;

    // Creates the section when missing and sets the value; false when the
    // key was opened for reading only or the store refused the write.
    virtual bool setValue(const QString& section, const QString& name, const RegistryValue& value) = 0;

    // Why the values set last are held by this key for the run only: the
    // store took them but could not keep them (its file cannot be written,
    // or would take the place of the open job). Empty while it keeps them.
    virtual QString unsavedReason() const { return {}; }

    // Values set from holdWrites() on are stored together by writeHeld():
    // a store that keeps them in a file writes it once for all of them.
    // unsavedReason() tells about them once they are written.
    virtual void holdWrites() {}
    virtual void writeHeld() {}
};

// Where the keys live: the user's settings file in the program, memory in
// tests.
class Registry
{
public:
    virtual ~Registry() = default;

    // Opens company\product (or the company key itself when product is
    // empty). Read-only opening fails when the key does not exist; opening
    // for writing creates it. Null on failure.
    virtual std::unique_ptr<RegistryKey> openKey(const QString& company, const QString& product, bool readOnly) = 0;
};

// The registry of the running program: INI files under the user's
// configuration folder, or memory where the settings folders cannot be
// named (see SettingsFolderIsNamed).
Registry& userRegistry();

}
