/*
 * Checks how ports are listed, found present, counted and probed, using an invented device tree so
 * that the results do not depend on the machine's hardware. A test adds terminals and device files
 * to FakeDevices, then asks it for a scanner with a map from port numbers to terminal names. A
 * terminal's entry and its device file are added separately, because listing uses the first and
 * presence the second. Only the probe test opens anything, and it does so on real
 * pseudo-terminals.
 */
#include "comms/PortScanner.h"

#include "comms/FakeDevices.h"
#include "fixtures/PseudoTerminal.h"
#include "platform/serial/PortHandle.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using tw::test::FakeDevices;
using tw::test::UsbTty;

// Everything but name and position stays at the UsbTty defaults, which describe a device the
// scanner lists.
UsbTty suitcase(const QString& name, const QString& position)
{
    UsbTty tty;
    tty.name = name;
    tty.usbPosition = position;
    return tty;
}

}

TEST(PortScanner, ListsOnlyFirstInterfacesOfCompositeUsbDevices)
{
    // Each row changes one attribute of a listable device, so a failing row points at a single
    // rule.
    const auto modified = [](auto change) {
        UsbTty tty;
        change(tty);
        return tty;
    };
    const struct {
        const char* name;
        UsbTty tty;
        std::vector<UsbPortEntry> expected;
    } rows[] = {
        {"converter port below the first interface", UsbTty(), {{5, "Suitcase (1-1)"}}},
        {"modem-class port that is the interface", modified([](UsbTty& t) { t.belowInterface = false; }),
            {{5, "Suitcase (1-1)"}}},
        {"device without a product name", modified([](UsbTty& t) { t.productName.clear(); }), {{5, "1-1"}}},
        {"single-interface device", modified([](UsbTty& t) { t.interfaceCount = " 1"; }), {}},
        {"second interface of a composite device", modified([](UsbTty& t) { t.interfaceNumber = "01"; }), {}},
        {"vendor id that is not four hex digits", modified([](UsbTty& t) { t.vendorId = "a1g2"; }), {}},
        {"product id that is too long", modified([](UsbTty& t) { t.productId = "c3d40"; }), {}},
    };
    for (const auto& row : rows) {
        // A new tree for every row, so no device is left over from the row before.
        FakeDevices devices;
        devices.addUsbTty(row.tty);
        EXPECT_EQ(devices.scanner({{5, row.tty.name}}).GetUsbPortList(), row.expected) << row.name;
    }
}

TEST(PortScanner, ListsByPortNumberAndLeavesOutTerminalsItCannotName)
{
    FakeDevices devices;
    devices.addUsbTty(suitcase("ttyACM0", "1-2"));
    devices.addUsbTty(suitcase("ttyUSB0", "1-1"));
    devices.addUsbTty(suitcase("ttyUSB5", "1-3"));
    devices.addPlainTty("ttyS0", "4");
    // COM9 names the same device as COM6 under another folder.
    CPortScanner scanner = devices.scanner({{1, "ttyS0"}, {6, "ttyUSB0"}, {9, "other/ttyUSB0"}, {20, "ttyACM0"}});

    // The order follows the port number, although ttyACM0 was added first. ttyUSB5 is missing
    // because no number maps to it, and ttyS0 because it is not a USB device.
    const std::vector<UsbPortEntry> expected {{6, "Suitcase (1-1)"}, {20, "Suitcase (1-2)"}};
    EXPECT_EQ(scanner.GetUsbPortList(), expected);
}

TEST(PortScanner, PresenceComesFromDeviceFilesWithoutOpeningThem)
{
    FakeDevices devices;
    devices.addPlainTty("ttyS0", "4");
    devices.addPlainTty("ttyS1", "0");
    for (const char* name : {"ttyS0", "ttyS1", "ttyUSB0"})
        devices.addDeviceFile(name);
    // Plain files: opening them as ports would fail, so presence cannot come
    // from opening.
    const CPortScanner scanner = devices.scanner({{1, "ttyS0"}, {2, "ttyS1"}, {3, "ttyUSB0"}, {4, "ttyUSB1"}});

    // Starting at -1 shows that the scan writes every slot, absent ports included. The return
    // value is the number of ones. ttyUSB0 counts although only its device file exists.
    std::vector<int> flags(4, -1);
    EXPECT_EQ(scanner.ScanPresence(flags), 2);
    EXPECT_EQ(flags, (std::vector<int> {1, 0, 1, 0})) << "UART slot without hardware and missing file are absent";
}

TEST(PortScanner, CountsPresentPortsThatAreUsbSerialPorts)
{
    FakeDevices devices;
    devices.addUsbTty(suitcase("ttyUSB0", "1-1"));
    devices.addUsbTty(suitcase("ttyUSB1", "1-2"));
    devices.addPlainTty("ttyS0", "4");
    devices.addDeviceFile("ttyUSB0");
    devices.addDeviceFile("ttyS0");
    // ttyUSB1 is listed but its device file is absent; COM7 names the same
    // suitcase as COM5.
    CPortScanner scanner = devices.scanner({{1, "ttyS0"}, {5, "ttyUSB0"}, {6, "ttyUSB1"}, {7, "ttyUSB0"}});

    // Only ttyUSB0 passes both tests: ttyS0 is present but not USB, and the second number for the
    // same device adds nothing.
    EXPECT_EQ(scanner.CountUsbPorts(false), 1);
}

TEST(PortScanner, CountWalksTheDevicesAgainOnlyWhenPresenceChangesOrWhenForced)
{
    FakeDevices devices;
    const UsbTty first = suitcase("ttyUSB0", "1-1");
    devices.addUsbTty(first);
    devices.addUsbTty(suitcase("ttyUSB1", "1-2"));
    CPortScanner scanner = devices.scanner({{5, "ttyUSB0"}, {6, "ttyUSB1"}});
    EXPECT_EQ(scanner.CountUsbPorts(false), 0) << "nothing present after construction";

    devices.addDeviceFile("ttyUSB0");
    EXPECT_EQ(scanner.CountUsbPorts(false), 1);

    // With a single interface the device no longer belongs in the list, so the count shows whether
    // the tree was walked again: 1 is the remembered result, 0 a new walk.
    devices.setAttribute(first, "bNumInterfaces", " 1");
    EXPECT_EQ(scanner.CountUsbPorts(false), 1) << "presence unchanged: the last count stands";
    EXPECT_EQ(scanner.CountUsbPorts(true), 0);

    devices.addDeviceFile("ttyUSB1");
    // The new device file changes the presence, which brings a new walk without forcing it. The
    // count is 1 and not 2, because the first device still has a single interface.
    EXPECT_EQ(scanner.CountUsbPorts(false), 1);
}

TEST(PortScanner, ProbeOpensAndReportsHeldAndMissingPorts)
{
    tw::test::TempFolder folder;
    tw::test::PseudoTerminal free;
    tw::test::PseudoTerminal held;
    CPortHandle holder;
    // The holder keeps its port open until the end of the test, which is what makes the second
    // probe report access denied.
    ASSERT_EQ(holder.Open(held.slavePath()), PortOpened);
    const CPortScanner scanner(CPortMap({{1, free.slavePath()}, {2, held.slavePath()}, {3, folder.filePath("ttyUSB0")}}));

    // ProbePort takes an index from 0, so 0, 1 and 2 stand for ports 1, 2 and 3.
    EXPECT_EQ(scanner.ProbePort(0), PortOpened);
    EXPECT_EQ(scanner.ProbePort(0), PortOpened) << "the probe closed the port again";
    EXPECT_EQ(scanner.ProbePort(1), PortAccessDenied);
    EXPECT_EQ(scanner.ProbePort(2), PortNotFound);
}
