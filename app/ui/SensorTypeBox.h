#pragma once

#include <QComboBox>

// The drop-down list of the four ways loggers are reached; an item's index
// is the "Sensor Type" setting: 0 loggers on a serial bus, 1 and 2 suitcases
// on a serial port, 3 suitcases on USB.
class CSensorTypeBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CSensorTypeBox(QWidget* parent = nullptr);
};
