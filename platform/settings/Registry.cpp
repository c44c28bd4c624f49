/*
 * Converts dwords to and from their stored bytes and picks the one registry the program uses.
 */
#include "platform/settings/Registry.h"

#include "platform/settings/IniRegistry.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/settings/UserHome.h"

#include <QtEndian>

namespace tw::settings {

RegistryValue RegistryValue::dword(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return {Type::Dword, bytes};
}

std::optional<quint32> RegistryValue::toDword() const
{
    // The conversion below reads four bytes without checking the length, so data of another size
    // must stop here.
    if (type != Type::Dword || data.size() != 4)
        return std::nullopt;
    return qFromLittleEndian<quint32>(data.constData());
}

// The choice is made on the first call and kept for the rest of the run.
Registry& userRegistry()
{
    // Where the settings folders cannot be named, the values last for the run.
    static const std::unique_ptr<Registry> registry =
        SettingsFolderIsNamed() ? std::unique_ptr<Registry>(std::make_unique<IniRegistry>())
                      : std::unique_ptr<Registry>(std::make_unique<MemoryRegistry>());
    return *registry;
}

}
