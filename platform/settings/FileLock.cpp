#include "platform/settings/FileLock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::settings {

namespace {

using Clock = std::chrono::steady_clock;
using Nanoseconds = std::chrono::nanoseconds;

constexpr Nanoseconds kWaitBound = std::chrono::seconds(FileLock::kWaitSeconds);
// Longer than the suite's own programs hold a lock: what a wait gets once
// the bound is spent.
constexpr Nanoseconds kMomentWait = std::chrono::milliseconds(250);
// Once the bound has passed, the wake comes again this often: a wake that
// came just before the thread began to wait cannot leave it waiting.
constexpr Nanoseconds kWakeAgain = std::chrono::milliseconds(10);

// What is left of the time this program waits in all for locks it is not
// given, and the time its threads have waited for locks, given or not.
std::atomic<qint64> g_waitLeft {kWaitBound.count()};
std::atomic<qint64> g_waited {0};

int wakeSignal()
{
    return SIGRTMAX - 1;
}

void takeWake(int)
{
}

// The wake's handler asks for no restart: a thread waiting in flock() comes
// back from it with EINTR.
void installWakeHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = takeWake;
        sigemptyset(&action.sa_mask);
        ::sigaction(wakeSignal(), &action, nullptr);
    });
}

void reportWaitAtExit()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (!qEnvironmentVariableIsEmpty("TW_REPORT_LOCK_WAIT"))
            std::atexit([] { std::fprintf(stderr, "lock wait: %.6f s\n", double(g_waited.load()) / 1e9); });
    });
}

timespec timespecOf(Nanoseconds span)
{
    return {time_t(span.count() / 1000000000), long(span.count() % 1000000000)};
}

// Wakes the thread that made it, and no other, from a wait in a system call
// once `bound` (above zero) has passed, and every kWakeAgain after, while it
// lives.
class WakeTimer
{
public:
    explicit WakeTimer(Nanoseconds bound)
    {
        installWakeHandler();
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        ::pthread_sigmask(SIG_UNBLOCK, &wake, &m_mask);
        sigevent event {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = wakeSignal();
        event._sigev_un._tid = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &event, &m_timer) != 0) {
            m_error = errno;
            return;
        }
        m_made = true;
        const itimerspec when {timespecOf(kWakeAgain), timespecOf(bound)};
        if (::timer_settime(m_timer, 0, &when, nullptr) != 0)
            m_error = errno;
    }
    ~WakeTimer()
    {
        // A wake still pending is taken by its handler as timer_delete()
        // returns, the signal still unblocked: none is left to cut short a
        // later call of this thread.
        if (m_made)
            ::timer_delete(m_timer);
        ::pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }

    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

    // The system's reason when the timer could not be set, else 0.
    int Error() const { return m_error; }

private:
    sigset_t m_mask {};
    timer_t m_timer {};
    bool m_made = false;
    int m_error = 0;
};

// How a wait for the lock ended; the system's reason when it failed.
struct LockOutcome
{
    enum Kind { Locked, TimedOut, NoTimer, Failed };
    Kind kind = Locked;
    int error = 0;
};

// The lock on `descriptor`, waited for no longer than `bound`. A timer that
// cannot be made (EAGAIN, as the lock's own refusal reads) is a failure of
// its own: no wait was made.
LockOutcome lockWithin(int descriptor, Nanoseconds bound)
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return {};
    if (errno != EWOULDBLOCK && errno != EINTR)
        return {LockOutcome::Failed, errno};
    if (bound <= Nanoseconds::zero())
        return {LockOutcome::TimedOut, 0};
    const Clock::time_point deadline = Clock::now() + bound;
    const WakeTimer timer(bound);
    if (timer.Error() != 0)
        return {LockOutcome::NoTimer, timer.Error()};
    while (::flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR)
            return {LockOutcome::Failed, errno};
        if (Clock::now() >= deadline)
            return {LockOutcome::TimedOut, 0};
    }
    return {};
}

// Whether `entry` is named as a temporary of the file `name`:
// ".<name>.<8 lower-case hex digits>.tmp".
bool isTemporaryOf(const QByteArray& entry, const QByteArray& name)
{
    const QByteArray head = '.' + name + '.';
    const QByteArray tail = ".tmp";
    constexpr int kDigits = 8;
    if (entry.size() != head.size() + kDigits + tail.size() || !entry.startsWith(head) || !entry.endsWith(tail))
        return false;
    const QByteArray digits = entry.mid(head.size(), kDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}

FileLock::FileLock(const QString& path) : m_target(path)
{
    if (!m_target.IsValid()) {
        m_error = QStringLiteral("its lock file cannot be made: %1").arg(m_target.ErrorString());
        return;
    }
    const QByteArray name = m_target.Name() + ".lck";
    const int descriptor =
        ::openat(m_target.Folder(), name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        m_error = QStringLiteral("its lock file cannot be made: %1").arg(qt_error_string(errno));
        return;
    }
    if (!waitForLock(descriptor)) {
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
}

FileLock::~FileLock()
{
    // Closing the last descriptor of the lock file ends the lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool FileLock::waitForLock(int descriptor)
{
    reportWaitAtExit();
    const Nanoseconds left(std::max<qint64>(g_waitLeft.load(), kMomentWait.count()));
    const Clock::time_point start = Clock::now();
    const LockOutcome outcome = lockWithin(descriptor, left);
    const Nanoseconds waited = Clock::now() - start;
    g_waited += waited.count();
    switch (outcome.kind) {
    case LockOutcome::Locked: return true;
    case LockOutcome::NoTimer:
        m_error = QStringLiteral("no timer to end the wait for its lock (%1.lck) could be made: %2")
                      .arg(QString::fromLocal8Bit(m_target.Name()), qt_error_string(outcome.error));
        return false;
    case LockOutcome::Failed:
        m_error = QStringLiteral("it cannot be locked: %1").arg(qt_error_string(outcome.error));
        return false;
    case LockOutcome::TimedOut: break;
    }
    g_waitLeft -= waited.count();
    const QString name = QString::fromLocal8Bit(m_target.Name());
    m_error = left == kWaitBound
                ? QStringLiteral("another program has held its lock (%1.lck) for more than %2 seconds")
                : QStringLiteral("another program holds its lock (%1.lck), and this run has waited %2 seconds "
                                 "for locks already");
    m_error = m_error.arg(name).arg(FileLock::kWaitSeconds);
    return false;
}

void FileLock::RemoveLeftTemporaries() const
{
    if (!IsLocked())
        return;
    // The listing gets a descriptor of its own: closedir() closes it.
    const int listed = ::openat(m_target.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!folder) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        if (isTemporaryOf(QByteArray(entry->d_name), m_target.Name())
            && ::fstatat(m_target.Folder(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            ::unlinkat(m_target.Folder(), entry->d_name, 0);
    }
    ::closedir(folder);
}

}
