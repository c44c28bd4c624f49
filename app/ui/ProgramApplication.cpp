/*
 * Catches std::bad_alloc around the events Qt delivers through the application object. An
 * unattended run then ends at once with a line on standard error and an exit code; otherwise a
 * zero-interval timer is started, so the message box opens from a later pass of the event loop.
 * m_notEnoughMemoryDue joins those two steps and keeps a burst of failures to one box.
 */
#include "app/ui/ProgramApplication.h"

#include "app/ui/AppWords.h"
#include "app/ui/BellvaneApp.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/ui/MessageService.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/uio.h>
#include <unistd.h>

namespace {

// The box's sentence is a word; this line, for standard error, is written
// where even a word's copy cannot be had.
constexpr char kNotEnoughMemory[] = "There is not enough memory to complete the operation.";
constexpr int kWordNotEnoughMemory = 724;

// One line on standard error, without a byte of the heap: memory has just
// run out.
void WriteLine(const char* text)
{
    constexpr char kProgram[] = "Tidewhirl: ";
    char newline = '\n';
    // The three parts go out in one call, so no joined string has to be built; sizeof less 1
    // leaves out the terminating null.
    iovec parts[] = {{const_cast<char*>(kProgram), sizeof(kProgram) - 1},
                     {const_cast<char*>(text), std::strlen(text)},
                     {&newline, 1}};
    // Only a call interrupted by a signal is repeated; any other error ends the loop, or it could
    // spin for good.
    while (::writev(STDERR_FILENO, parts, 3) < 0 && errno == EINTR) {
    }
}

}

CProgramApplication::CProgramApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    m_notEnoughMemoryBoxTimer.setSingleShot(true);
    m_notEnoughMemoryBoxTimer.setInterval(0);
    connect(&m_notEnoughMemoryBoxTimer, &QTimer::timeout, this, &CProgramApplication::ShowNotEnoughMemory);
}

bool CProgramApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        if (const CBellvaneApp* program = GetBellvaneApp(); program && CBellvaneDoc::IsUnattendedRun())
            EndUnattendedRunShortOfMemory(*program);
        TellNotEnoughMemory();
        return false;
    }
}

void CProgramApplication::EndUnattendedRunShortOfMemory(const CBellvaneApp& program)
{
    using Result = CBellvaneDoc::UnattendedRunResult;
    const Result result = CBellvaneDoc::GetUnattendedRunResult();
    // Only an unfinished run gets the new result; one already set stays, and `result` keeps the
    // earlier value for the test below.
    if (result == Result::NotFinished)
        CBellvaneDoc::SetUnattendedRunResult(Result::NotEnoughMemory);
    // A correlation that found no pair still wrote its topography file.
    const bool written = result == Result::JobDone
                      || (result == Result::JobFailed && CBellvaneDoc::IsCorrelateExportCloseRun());
    if (written)
        WriteLine("not enough memory after the run had written its files; they stay as written");
    else
        WriteLine("the run could not go on: not enough memory; nothing was written");
    // std::_Exit runs no destructors and no atexit handlers, which might ask for memory again.
    std::_Exit(program.UnattendedExitCode());
}

void CProgramApplication::TellNotEnoughMemory()
{
    if (m_notEnoughMemoryDue)
        return;
    try {
        m_notEnoughMemoryBoxTimer.start();
        // Set after start() has returned: if that throws, the flag stays clear and the next
        // failure tries again.
        m_notEnoughMemoryDue = true;
    } catch (const std::bad_alloc&) {
        WriteLine(kNotEnoughMemory);
    }
}

void CProgramApplication::ShowNotEnoughMemory()
{
    try {
        tw::ui::messageService().showMessage(QStringLiteral("Tidewhirl"), AppWord(kWordNotEnoughMemory),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error);
    } catch (const std::bad_alloc&) {
        WriteLine(kNotEnoughMemory);
    }
    // Cleared on both paths, after the box or the line, so a later shortage is told again.
    m_notEnoughMemoryDue = false;
}
