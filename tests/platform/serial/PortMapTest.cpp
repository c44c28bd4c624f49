/*
 * Checks which device file a COM number leads to: first the built-in defaults, then single entries
 * replaced in code, then entries read from a settings group. A number outside 1 to 32 has an empty
 * path.
 */
#include "platform/serial/PortMap.h"

#include "fixtures/TempFolder.h"

#include <QSettings>
#include <gtest/gtest.h>

TEST(PortMap, DefaultsNumberBuiltInThenUsbPorts)
{
    // Each range counts its devices from zero: COM18 is 18 - 5 = 13, so ttyUSB13, and COM32 is 32
    // - 19 = 13, so ttyACM13.
    const struct {
        int portNumber;
        const char* path;
    } rows[] = {
        {1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}, {5, "/dev/ttyUSB0"}, {18, "/dev/ttyUSB13"},
        {19, "/dev/ttyACM0"}, {32, "/dev/ttyACM13"}, {0, ""}, {33, ""}, {-1, ""},
    };
    const CPortMap map;
    for (const auto& row : rows)
        EXPECT_EQ(map.GetDevicePath(row.portNumber), QString::fromLatin1(row.path)) << "COM" << row.portNumber;
}

TEST(PortMap, OverridesReplaceSingleEntries)
{
    // An override for 40 is out of range and adds no port, and an empty path for 6 leaves its
    // default, ttyUSB1.
    const CPortMap map({{3, "/dev/pts/7"}, {40, "/dev/ignored"}, {6, ""}});
    EXPECT_EQ(map.GetDevicePath(3), "/dev/pts/7");
    EXPECT_EQ(map.GetDevicePath(2), "/dev/ttyS1");
    EXPECT_EQ(map.GetDevicePath(6), "/dev/ttyUSB1");
    EXPECT_EQ(map.GetDevicePath(40), "");
}

TEST(PortMap, ReadsOverridesFromTheSettingsGroup)
{
    tw::test::TempFolder folder;
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    settings.beginGroup("Comms Port Map");
    settings.setValue("COM10", "/dev/serial/by-id/suitcase");
    settings.setValue("COMx", "/dev/not-a-port");
    settings.setValue("Other", "/dev/not-a-port");
    settings.endGroup();
    // This key lies in another group, so COM11 keeps its default.
    settings.setValue("Comms/COM11", "/dev/outside-the-group");

    const CPortMap map = CPortMap::FromSettings(settings);
    EXPECT_EQ(map.GetDevicePath(10), "/dev/serial/by-id/suitcase");
    EXPECT_EQ(map.GetDevicePath(11), "/dev/ttyUSB6");
}
