#include "app/ExitCode.h"
#include "app/ToolkitThreads.h"
#include "app/ui/BellvaneApp.h"
#include "app/ui/GroupChangeLine.h"
#include "app/ui/ProgramApplication.h"
#include "platform/memory/AddressSpace.h"
#include "platform/settings/Registry.h"
#include "platform/settings/UserHome.h"
#include "platform/text/SafeSave.h"

#include <cstdio>
#include <cstdlib>

#include <malloc.h>

int main(int argc, char** argv)
{
    tw::text::letWritesPastTheSizeLimitFail();
    // Before the toolkit or any thread looks for the home folder.
    tw::settings::TakeHomeFromAccount();
#ifdef M_MMAP_THRESHOLD
    // A job's recordings, about a megabyte each, come from the heap rather
    // than from a mapping of their own: hundreds of them would otherwise end
    // in as many unmappings, each flushing every core's address cache, and
    // closing a large job would take longer than correlating it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
#ifdef M_ARENA_MAX
    // Each thread's heap of its own reserves 64 MiB of address space, used
    // or not: under a limit the threads share one heap, leaving the space
    // to the job.
    if (tw::memory::IsLimited())
        mallopt(M_ARENA_MAX, 1);
#endif
    // Qt takes its own options (-platform, -style, ...) out of argv here, so
    // that the command line below holds only the program's.
    CProgramApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvek Technologies"));
    QApplication::setApplicationName(QStringLiteral("Tidewhirl"));
    if (const auto refusal = StartToolkitThreads()) {
        std::fputs(*refusal == tw::memory::ThreadRefusal::ProcessLimit
                       ? "Tidewhirl: the system's limit on the user's processes and threads leaves no room for "
                         "the threads the program needs to start.\n"
                       : "Tidewhirl: there is not enough memory to start the program.\n",
                   stderr);
        std::_Exit(kExitStartupFailed);
    }
    // As the system gave them: file names keep the bytes of their encoding.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);

    ShowGroupChanges();
    CBellvaneApp theApp(tw::settings::userRegistry());
    if (!theApp.InitInstance(arguments) || theApp.HasEnded())
        return theApp.ExitCode();
    QObject::connect(&theApp, &CBellvaneApp::ended, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    application.exec();
    return theApp.ExitCode();
}
