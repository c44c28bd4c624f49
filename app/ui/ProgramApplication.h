#pragma once

#include <QApplication>
#include <QTimer>

class CBellvaneApp;

// The program's application object. An allocation refused on the
// user-interface thread (the address-space limit reached while a path is
// walked or a chart's buffer is made) would otherwise end the program on
// the spot: here it is told, and an unattended run ends with the exit code
// and a line that say what it left on disk.
class CProgramApplication : public QApplication
{
public:
    CProgramApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Ends the process at once: the run goes no further than its files are
    // now. A run that had not ended yet has written nothing; one that had
    // keeps the code of what it wrote. Takes no memory.
    [[noreturn]] static void EndUnattendedRunShortOfMemory(const CBellvaneApp& program);
    // The box is shown from the event loop, once the window that failed is
    // out of the way; one box for a burst of failures.
    void TellNotEnoughMemory();
    void ShowNotEnoughMemory();

    // Fires once from the event loop to show the box.
    QTimer m_notEnoughMemoryBoxTimer;
    bool m_notEnoughMemoryDue = false;
};
