#include "platform/settings/SteadyText.h"

#include "platform/settings/FileLock.h"
#include "platform/text/RegularFile.h"
#include "platform/text/ReplacementFile.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::settings {

namespace {

// Longer than any pause a program makes between truncating a file and
// writing it again.
constexpr qint64 kSettleMilliseconds = 250;
// Between two reads of a file that changed while it was read.
constexpr qint64 kRetryMilliseconds = 20;
constexpr int kLimitMilliseconds = 3000;

// What the name holds, as far as a change of its contents shows.
struct Stamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    bool operator==(const Stamp& other) const
    {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && same(modified, other.modified) && same(changed, other.changed);
    }
};

Stamp stampOf(const struct stat& status)
{
    return Stamp {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// False with the reason when the name cannot be looked at.
bool stampOf(const QByteArray& path, Stamp& stamp, QString* error)
{
    struct stat status {};
    stamp = Stamp();
    if (::stat(path.constData(), &status) == 0) {
        stamp = stampOf(status);
        return true;
    }
    if (errno == ENOENT)
        return true;
    *error = qt_error_string(errno);
    return false;
}

// How long ago the file last changed, by the system's clock, which is the
// clock its change time is taken from; a change time ahead of the clock
// counts as now.
qint64 millisecondsSinceChange(const Stamp& stamp)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 since = qint64(now.tv_sec - stamp.changed.tv_sec) * 1000 + (now.tv_nsec - stamp.changed.tv_nsec) / 1000000;
    return std::max<qint64>(since, 0);
}

struct Reading
{
    QByteArray text;
    Stamp stamp;
    bool still = false;
};

// One read of the file between two looks at its name.
std::optional<Reading> readOnce(const QString& path, qint64 maxSize, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    Reading reading;
    Stamp after;
    if (!stampOf(name, reading.stamp, error))
        return std::nullopt;
    if (reading.stamp.exists) {
        std::optional<QByteArray> text = tw::text::readRegularFile(path, maxSize, error);
        if (!text)
            return std::nullopt;
        reading.text = *text;
    }
    if (!stampOf(name, after, error))
        return std::nullopt;
    reading.still = after == reading.stamp && reading.text.size() == reading.stamp.size;
    return reading;
}

// Whether the text read looks like a rewrite under way.
bool isDoubtful(const Reading& reading, qint64 lastSize, const QString& damaged)
{
    return !damaged.isEmpty() || reading.text.size() < lastSize || (reading.stamp.exists && reading.text.isEmpty())
        || (!reading.text.isEmpty() && !reading.text.endsWith('\n'));
}

// Whether the name still holds what `stamp` found there.
bool stillHolds(const QString& path, const Stamp& stamp)
{
    Stamp now;
    QString ignored;
    return stampOf(QFile::encodeName(path), now, &ignored) && now == stamp;
}

// The file a name holds, held open from the moment it was looked at: a
// program that opened it to rewrite it in place may write into it after
// another file took the name, and what it wrote can still be read.
class HeldFile
{
public:
    HeldFile() = default;
    // None when the name holds no file that can be read.
    explicit HeldFile(const QString& path)
    {
        qint64 size = 0;
        QString ignored;
        m_descriptor = tw::text::openRegularFile(path, &size, &ignored);
        struct stat status {};
        if (m_descriptor >= 0 && ::fstat(m_descriptor, &status) == 0)
            m_stamp = stampOf(status);
    }
    ~HeldFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    HeldFile(HeldFile&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1)), m_stamp(other.m_stamp)
    {
    }
    HeldFile& operator=(HeldFile&& other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        m_stamp = other.m_stamp;
        return *this;
    }

    // What the name held when it was opened.
    const Stamp& Found() const { return m_stamp; }

    // Whether it was written since: renames and removals of its names
    // change neither its size nor its modification time.
    bool WrittenSince() const
    {
        struct stat status {};
        if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0)
            return false;
        const Stamp now = stampOf(status);
        return now.size != m_stamp.size || now.modified.tv_sec != m_stamp.modified.tv_sec
            || now.modified.tv_nsec != m_stamp.modified.tv_nsec;
    }

    // A path to the file itself, whatever names it has.
    QString Path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_descriptor); }

private:
    int m_descriptor = -1;
    Stamp m_stamp;
};

std::optional<Reading> readSteadily(const QString& path, qint64 maxSize, qint64 lastSize, const TextDamage& damage,
                                    QString* error)
{
    const QDeadlineTimer deadline(kLimitMilliseconds);
    // A doubtful file that held still since it was first found so: taken
    // once it did for the settle time, whatever the clock says of its
    // change time.
    Stamp settling;
    QElapsedTimer heldStill;
    QString why = QStringLiteral("it kept changing while it was read");
    for (;;) {
        const std::optional<Reading> reading = readOnce(path, maxSize, error);
        if (!reading)
            return std::nullopt;
        qint64 pause = kRetryMilliseconds;
        if (reading->still) {
            const QString damaged = damage ? damage(reading->text) : QString();
            if (!heldStill.isValid() || !(settling == reading->stamp)) {
                settling = reading->stamp;
                heldStill.start();
            }
            const qint64 settled = std::max(millisecondsSinceChange(reading->stamp), heldStill.elapsed());
            if (!isDoubtful(*reading, lastSize, damaged) || settled >= kSettleMilliseconds) {
                if (damaged.isEmpty())
                    return reading;
                *error = damaged;
                return std::nullopt;
            }
            why = damaged.isEmpty() ? why : damaged;
            pause = kSettleMilliseconds - settled;
        } else {
            heldStill.invalidate();
        }
        if (deadline.hasExpired()) {
            *error = why;
            return std::nullopt;
        }
        QThread::msleep(std::min<qint64>(pause, std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

}

std::optional<QByteArray> readSteadyText(const QString& path, qint64 maxSize, qint64 lastSize,
                                         const TextDamage& damage, QString* error)
{
    const std::optional<Reading> reading = readSteadily(path, maxSize, lastSize, damage, error);
    return reading ? std::optional<QByteArray>(reading->text) : std::nullopt;
}

std::optional<QByteArray> saveMergedText(const QString& path, const FileLock& lock, qint64 maxSize,
                                         qint64 lastSize, const TextDamage& damage, const TextMerge& merge,
                                         QString* error)
{
    lock.RemoveLeftTemporaries();
    const QDeadlineTimer deadline(kLimitMilliseconds);
    // After a save whose old file was written into once it had been looked
    // at, that file, which may have lost its name, is merged from, and the
    // text saved is what the name holds.
    HeldFile overwritten;
    std::optional<QByteArray> saved;
    for (;;) {
        const std::optional<Reading> current =
            readSteadily(saved ? overwritten.Path() : path, maxSize, lastSize, damage, error);
        if (!current)
            return std::nullopt;
        HeldFile named(path);
        const QByteArray text = merge(current->text);
        if (text.size() > maxSize) {
            *error = QStringLiteral("it would grow to %1 bytes, more than the %2 a settings file may hold")
                         .arg(text.size())
                         .arg(maxSize);
            return std::nullopt;
        }
        const bool mergedFromName = saved || named.Found() == current->stamp;
        if (mergedFromName && text == saved.value_or(current->text))
            return text;
        tw::text::ReplacementFile file;
        if (mergedFromName && !(file.Open(path) && file.Write(text) && file.Flush())) {
            *error = file.ErrorString();
            return std::nullopt;
        }
        saved.reset();
        // Just before the new file takes the name, the save looks whether
        // the name still holds the file it merged from.
        if (mergedFromName && stillHolds(path, named.Found())) {
            if (!file.Commit()) {
                *error = file.ErrorString();
                return std::nullopt;
            }
            if (!named.WrittenSince())
                return text;
            overwritten = std::move(named);
            saved = text;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("it kept changing while it was saved");
            return std::nullopt;
        }
        lastSize = current->text.size();
    }
}

}
