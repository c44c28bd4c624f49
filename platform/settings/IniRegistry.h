#pragma once

#include "platform/settings/Registry.h"

namespace tw::settings {

// The registry over INI files in the toolkit's text: one file per product
// key, one INI group per section. Strings are written as plain text, dwords
// as "dword:xxxxxxxx" (eight hex digits, as registry exports write them), so
// a number typed into the file by hand without that prefix stays a string,
// just as a number stored as REG_SZ does. A string's bytes read back as
// they were set, whatever they are: Windows-1252 bytes (the suite's names)
// as the text they stand for, UTF-8 bytes beyond ASCII (file names) as
// "utf8:" and their own text. A string typed into the file by hand with
// bytes that are no UTF-8 reads as those very bytes, as the bytes of a
// string set do. The files are read and written through SettingsFile: a
// value its file cannot keep (the file would take the open job's place, or
// cannot be written) stays held by the key for the run, and the key says
// why (RegistryKey::unsavedReason).
class IniRegistry : public Registry
{
public:
    // With no folder the files lie under the user's configuration folder
    // (<company>/<product>.ini); a folder puts them there instead, for tests.
    explicit IniRegistry(const QString& folder = QString());

    std::unique_ptr<RegistryKey> openKey(const QString& company, const QString& product, bool readOnly) override;

    QString fileName(const QString& company, const QString& product) const;

private:
    QString m_folder;
};

}
