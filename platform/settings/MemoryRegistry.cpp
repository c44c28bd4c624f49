/*
 * Keeps keys, sections and values in nested maps owned by one MemoryRegistry. The handles from
 * openKey() refer to those maps rather than copying them, so a write through one handle shows at
 * once in other handles on the same key and in contents(). They hold a plain reference, so the
 * registry must outlive them.
 */
#include "platform/settings/MemoryRegistry.h"

namespace tw::settings {

class MemoryRegistryKey : public RegistryKey
{
public:
    MemoryRegistryKey(MemoryRegistry& registry, MemoryRegistry::KeyName name, bool readOnly)
        : m_registry(registry), m_name(std::move(name)), m_readOnly(readOnly)
    {
    }

    std::optional<RegistryValue> value(const QString& section, const QString& name) const override
    {
        // Counted before the lookup, so a read that finds nothing counts too.
        ++m_registry.m_accessCount;
        const MemoryRegistry::Key& key = m_registry.m_keys[m_name];
        const auto sectionIt = key.constFind(section);
        if (sectionIt == key.constEnd())
            return std::nullopt;
        const auto valueIt = sectionIt->constFind(name);
        if (valueIt == sectionIt->constEnd())
            return std::nullopt;
        return *valueIt;
    }

    bool setValue(const QString& section, const QString& name, const RegistryValue& value) override
    {
        ++m_registry.m_accessCount;
        // Asked at each write, so setWritesFail() also reaches keys already open.
        if (m_readOnly || m_registry.m_writesFail)
            return false;
        m_registry.m_keys[m_name][section][name] = value;
        return true;
    }

private:
    MemoryRegistry& m_registry;
    MemoryRegistry::KeyName m_name;
    bool m_readOnly;
};

std::unique_ptr<RegistryKey> MemoryRegistry::openKey(const QString& company, const QString& product, bool readOnly)
{
    const KeyName name(company, product);
    if (m_openFails || (readOnly && !m_keys.contains(name)))
        return nullptr;
    // Inserts an empty key when there is none, so hasKey() is true even before a value is set.
    m_keys[name];
    return std::make_unique<MemoryRegistryKey>(*this, name, readOnly);
}

MemoryRegistry::Key MemoryRegistry::contents(const QString& company, const QString& product) const
{
    return m_keys.value(KeyName(company, product));
}

bool MemoryRegistry::hasKey(const QString& company, const QString& product) const
{
    return m_keys.contains(KeyName(company, product));
}

// Goes straight to the map, neither counted nor stopped by setWritesFail().
void MemoryRegistry::setValue(const QString& company, const QString& product, const QString& section,
                              const QString& name, const RegistryValue& value)
{
    m_keys[KeyName(company, product)][section][name] = value;
}

}
