#include "platform/odbc/DatabaseSnapshot.h"

#include "platform/odbc/ReasonTexts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::odbc {

namespace {

constexpr char kCopyName[] = "database";

// The bytes SQLite's readers lock for reading: a writer holds them for
// writing only while it changes the file.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;
// How long a writer's change is waited for: a change takes milliseconds,
// a writer that holds the file longer is said so.
constexpr int kLockTries = 100;
constexpr unsigned long kLockPauseMs = 20;

// A descriptor closed with its scope.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

QString reasonFor(const QString& file, const QString& why)
{
    return QStringLiteral("%1: %2").arg(file, why);
}

bool lockForReading(int descriptor)
{
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kSharedFirst;
    range.l_len = kSharedSize;
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (::fcntl(descriptor, F_SETLK, &range) == 0)
            return true;
        // A file system without locks has no writers to wait for.
        if (errno != EAGAIN && errno != EACCES)
            return true;
        QThread::msleep(kLockPauseMs);
    }
    return false;
}

// A folder of this process's own: the temporary folder, else the user's
// runtime folder.
std::unique_ptr<QTemporaryDir> privateFolder()
{
    QStringList places = {QDir::tempPath()};
    if (const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")); !runtime.isEmpty())
        places.append(runtime);
    for (const QString& place : places) {
        auto folder = std::make_unique<QTemporaryDir>(place + QStringLiteral("/tidewhirl-database-XXXXXX"));
        if (folder->isValid())
            return folder;
    }
    return nullptr;
}

// Copies the whole open file into `target`; false when any write fails.
bool copyInto(int source, const QString& target)
{
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(source, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (copy.write(buffer, got) != got)
            return false;
        at += got;
    }
    return copy.flush();
}

}

DatabaseSnapshot::DatabaseSnapshot(std::unique_ptr<QTemporaryDir> folder) : m_folder(std::move(folder)) {}

std::unique_ptr<DatabaseSnapshot> DatabaseSnapshot::Take(const QString& file, QString* why)
{
    if (why)
        why->clear();
    const auto refuse = [&file, why](const QString& reason) {
        if (why)
            *why = reasonFor(file, reason);
        return nullptr;
    };
    const Descriptor source(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (source.get() < 0)
        return refuse(qt_error_string(errno));
    struct stat status {};
    if (::fstat(source.get(), &status) != 0)
        return refuse(qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        return refuse(ReasonText(Reason::NotRegularFile));
    std::unique_ptr<QTemporaryDir> folder = privateFolder();
    if (!folder)
        return nullptr;
    if (!lockForReading(source.get()))
        return refuse(ReasonText(Reason::AnotherWriter));
    if (!copyInto(source.get(), folder->filePath(QLatin1String(kCopyName))))
        return nullptr;
    return std::unique_ptr<DatabaseSnapshot>(new DatabaseSnapshot(std::move(folder)));
}

QString DatabaseSnapshot::FilePath() const
{
    return m_folder->filePath(QLatin1String(kCopyName));
}

}
