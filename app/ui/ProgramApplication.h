#pragma once

#include <QApplication>

// The program's application object. An allocation refused on the
// user-interface thread (the address-space limit reached while a path is
// walked or a chart's buffer is made) would otherwise end the program on
// the spot: here it is told, and an unattended run ends cleanly with its
// exit code, leaving the files it would have written as they were.
class CProgramApplication : public QApplication
{
public:
    CProgramApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void ReportNotEnoughMemory();
};
