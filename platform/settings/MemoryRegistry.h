#pragma once

#include "platform/settings/Registry.h"

#include <QMap>
#include <QPair>

namespace tw::settings {

// A registry held in memory: the program's where nothing may be kept (see
// userRegistry), and the tests'. It keeps the values with their types,
// counts every value access, and can be told to refuse opening or writing
// so that the failure roads can be driven.
class MemoryRegistry : public Registry
{
public:
    using Section = QMap<QString, RegistryValue>;
    using Key = QMap<QString, Section>;

    std::unique_ptr<RegistryKey> openKey(const QString& company, const QString& product, bool readOnly) override;

    // The values of a key, by section; empty when the key does not exist.
    Key contents(const QString& company, const QString& product) const;
    bool hasKey(const QString& company, const QString& product) const;
    void setValue(const QString& company, const QString& product, const QString& section, const QString& name,
                  const RegistryValue& value);

    void setOpenFails(bool fails) { m_openFails = fails; }
    void setWritesFail(bool fail) { m_writesFail = fail; }

    // Values read or written since the registry was made.
    int accessCount() const { return m_accessCount; }

private:
    friend class MemoryRegistryKey;
    using KeyName = QPair<QString, QString>;

    QMap<KeyName, Key> m_keys;
    bool m_openFails = false;
    bool m_writesFail = false;
    int m_accessCount = 0;
};

}
