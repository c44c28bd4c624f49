#pragma once

#include "platform/settings/Registry.h"

#include <QByteArray>
#include <QtGlobal>

#include <QMap>

#include <memory>
#include <optional>

// Reads and writes single values of the program's registry key
// SOFTWARE\<company>\<product>, one sub-key ("section") per group of values.
// A value missing from a key opened for writing is created with the caller's
// default, so after one run every setting exists in the registry. Texts are
// Windows-1252 bytes; names and values keep CR LF and TAB as "<CR>" and
// "<TAB>" in the registry. Failures are reported one message box per value,
// except values the registry took but could not keep on disk: those stay in
// force for the run, and one message says so.
//
// The class holds no settings itself: a derived class lists its values in
// ExchangeValues.
class CRegistrySettings
{
public:
    explicit CRegistrySettings(tw::settings::Registry& registry = tw::settings::userRegistry());
    virtual ~CRegistrySettings();

    CRegistrySettings(const CRegistrySettings&) = delete;
    CRegistrySettings& operator=(const CRegistrySettings&) = delete;

    // A non-zero mode opens the key for reading only; 0 opens it for writing
    // and creates it when missing.
    void OpenKey(int mode);
    bool IsKeyOpen() const { return m_keyOpen != 0; }

    // Every value read through ExchangeValues(0) when the key is open;
    // otherwise 0, with an error box when asked for.
    int Load(bool showError);
    // ExchangeValues(1).
    int Save();

    // write true stores `value`; false reads it (see the .cpp for the rules
    // on missing values). False when a value failed, after its box. A string
    // longer than a value buffer holds is refused: its box names it, the
    // registry keeps it as it is, and the field takes the default for the
    // run (nothing in read-only mode).
    bool StringValue(bool write, QByteArray& value, const QByteArray& name, const QByteArray& defaultValue,
                     const QByteArray& section);
    bool DwordValue(bool write, qint32& value, const QByteArray& name, qint32 defaultValue, const QByteArray& section);
    // Stored as the float's 32 bits in a dword; the default is given as bits.
    bool FloatValue(bool write, float& value, const QByteArray& name, quint32 defaultBits, const QByteArray& section);
    // A translatable text: its own English wording is both the value name and
    // the default, in the section "Language Strings".
    bool LanguageStringValue(bool write, QByteArray& value, const QByteArray& text);

    // Reads (flag 0) or stores (flag 1) every value of the derived class.
    virtual int ExchangeValues(int flag) = 0;

    // String values are fetched into a buffer of this many bytes, the
    // terminator included: the longest path the system takes (PATH_MAX).
    static constexpr int kValueBufferSize = 4096;

    // Whether a value was refused since the key was opened: the settings
    // then hold defaults in its place that must not be kept anywhere as the
    // user's choice.
    bool HasRefusedValues() const { return m_refusedValues; }
    // The user's text of a string value that was refused, as the registry
    // keeps it; nothing for a value that was not.
    std::optional<QByteArray> RefusedString(const QByteArray& name, const QByteArray& section) const;

    // The application title that begins the suite's message-box captions.
    const QByteArray& GetProductName() const { return m_productName; }
    // The company whose key holds the product's settings.
    const QByteArray& GetCompanyName() const { return m_companyName; }

protected:
    // Tells the user once that settings are kept for this run only; `where`
    // names the file and the reason.
    virtual void ShowNotSaved(const QString& where);

    QByteArray m_productName;
    QByteArray m_companyName;

private:
    bool NumberValue(bool write, quint32& bits, const QByteArray& name, quint32 defaultBits,
                     const QByteArray& section);
    bool SetValue(const QByteArray& section, const QByteArray& name, const tw::settings::RegistryValue& value);
    // Tells once that values are held for the run only, when they are.
    void ReportUnsaved();
    QByteArray ValuePath(const QByteArray& section, const QByteArray& name) const;

    tw::settings::Registry& m_registry;
    std::unique_ptr<tw::settings::RegistryKey> m_key;
    int m_openMode = 0;
    int m_keyOpen = 0;
    bool m_unsavedShown = false;
    bool m_refusedValues = false;
    // By value path.
    QMap<QByteArray, QByteArray> m_refusedStrings;
};
