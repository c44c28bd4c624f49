#pragma once

#include <QApplication>

// The launcher program: its one window runs until the user leaves it.
class CInstallerApp : public QApplication
{
    Q_OBJECT

public:
    CInstallerApp(int& argc, char** argv);

    // Shows the launcher window for the packages beside the program and
    // returns the program's exit code when it closes.
    int InitInstance();
};
