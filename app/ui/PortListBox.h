#pragma once

#include "comms/UsbPortEntry.h"

#include <QComboBox>

#include <array>
#include <vector>

class CPortScanner;

// The drop-down list of the ports COM1 to COM32, each marked present, absent
// or as the USB serial port of a connected suitcase (then named by where it
// sits). Each item's data is its port number.
class CPortListBox : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int kPortCount = 32;
    enum Image { kPresent = 0, kAbsent = 1, kUsb = 2 };

    explicit CPortListBox(QWidget* parent = nullptr);

    // Looks which ports are there (opening none) and fills the list,
    // selecting `portNumber` (nothing when it lies outside 1-32). Returns the
    // number of the first present USB serial port, 0 when there is none.
    int Fill(const CPortScanner& scanner, int portNumber);
    int Fill(const std::array<int, kPortCount>& presence, const std::vector<UsbPortEntry>& usbPorts, int portNumber);
    void SelectPort(int portNumber);
    // The selected item's port number; 0 when nothing is selected.
    int SelectedPort() const;
    // Which image an item shows.
    Image ImageOf(int index) const;
};
