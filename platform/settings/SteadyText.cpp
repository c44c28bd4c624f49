#include "platform/settings/SteadyText.h"

#include "platform/text/RegularFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>

namespace tw::settings {

namespace {

// Longer than any pause a program makes between truncating a file and
// writing it again.
constexpr int kSettleMilliseconds = 250;
// Between two reads of a file that changed while it was read.
constexpr int kRetryMilliseconds = 20;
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

// False with the reason when the name cannot be looked at.
bool stampOf(const QByteArray& path, Stamp& stamp, QString* error)
{
    struct stat status {};
    stamp = Stamp();
    if (::stat(path.constData(), &status) == 0) {
        stamp = Stamp {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
        return true;
    }
    if (errno == ENOENT)
        return true;
    *error = qt_error_string(errno);
    return false;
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

}

std::optional<QByteArray> readSteadyText(const QString& path, qint64 maxSize, qint64 lastSize,
                                         const TextDamage& damage, QString* error)
{
    const QDeadlineTimer deadline(kLimitMilliseconds);
    std::optional<Stamp> settling;
    QString why = QStringLiteral("it kept changing while it was read");
    for (;;) {
        const std::optional<Reading> reading = readOnce(path, maxSize, error);
        if (!reading)
            return std::nullopt;
        int pause = kRetryMilliseconds;
        if (reading->still) {
            const QString damaged = damage ? damage(reading->text) : QString();
            const bool doubtful = !damaged.isEmpty() || reading->text.size() < lastSize
                               || (reading->stamp.exists && reading->text.isEmpty())
                               || (!reading->text.isEmpty() && !reading->text.endsWith('\n'));
            if (!doubtful || settling == reading->stamp) {
                if (damaged.isEmpty())
                    return reading->text;
                *error = damaged;
                return std::nullopt;
            }
            settling = reading->stamp;
            why = damaged.isEmpty() ? why : damaged;
            pause = kSettleMilliseconds;
        } else {
            settling.reset();
        }
        if (deadline.hasExpired()) {
            *error = why;
            return std::nullopt;
        }
        QThread::msleep(std::min<qint64>(pause, std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

}
