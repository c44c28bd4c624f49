/*
 * Counts inotify events for names in one folder. Both public calls drain the same queue through
 * Take, so each also discards the events the other looks for.
 */
#include "endtoend/FolderEvents.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tw::test {

FolderEvents::FolderEvents(const QString& folder)
    : m_watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
{
    EXPECT_GE(m_watch, 0);
    EXPECT_GE(::inotify_add_watch(m_watch, QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE | IN_MOVED_TO), 0);
}

FolderEvents::~FolderEvents()
{
    ::close(m_watch);
}

bool FolderEvents::WaitForRead(const QByteArray& name, const QProcess& process)
{
    while (process.state() == QProcess::Running) {
        pollfd ready {m_watch, POLLIN, 0};
        // Events of other files wake the poll too, so only a match found by Take ends the wait.
        if (::poll(&ready, 1, 100) > 0 && Take(IN_CLOSE_NOWRITE, name) > 0)
            return true;
    }
    return false;
}

int FolderEvents::Replacements(const QByteArray& name)
{
    return Take(IN_MOVED_TO, name);
}

int FolderEvents::Take(uint32_t mask, const QByteArray& name)
{
    int count = 0;
    alignas(inotify_event) char events[4096];
    // With IN_NONBLOCK an empty queue makes read return -1, which ends the loop instead of
    // blocking.
    for (ssize_t length; (length = ::read(m_watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & mask) && event->len > 0 && name == event->name)
                ++count;
            // Records vary in length: len counts the name's padding, so "job.twd" padded to 16
            // bytes advances 32.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return count;
}

}
