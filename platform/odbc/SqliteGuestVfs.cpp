#include "platform/odbc/SqliteGuestVfs.h"

#include "platform/odbc/ReasonTexts.h"

#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::odbc {

namespace {

// Short: the URI that names it shares the driver's 511 bytes with the
// database's path.
constexpr char kName[] = "twguest";

// SQLite's locks of a log's index: the writer's, the checkpointer's and the
// recoverer's, then one for each of its readers.
constexpr int kFirstReadLock = 3;
// The two copies of the index's header at its start, which SQLite reads
// before anything of the index: either torn, it takes the index as one to
// rebuild.
constexpr size_t kIndexHeaderBytes = 2 * 48;

// What SQLite opened a file as.
enum class Role
{
    Database,
    Log,
    Journal,
    Other
};

// The layer's own part of an open file.
struct GuestState
{
    Role role = Role::Other;
    // Of a database or another file: the system layer's file.
    sqlite3_file* real = nullptr;
    // Of a log or a journal: the layer's own descriptor, read-only; none
    // for a log that is not there, which reads as an empty one.
    int descriptor = -1;
    // Of a database: its name as SQLite gave it, with its links followed,
    // and the name the system layer keeps, which asks it for the log's
    // index read-only.
    std::string path;
    sqlite3_filename realName = nullptr;
    // Of a database: whether its shared lock is taken and held, and which
    // of the files a connection keeps beside it were missing then. Of a
    // log: its database.
    bool held = false;
    bool logMissing = false;
    bool indexMissing = false;
    GuestState* database = nullptr;
    // The index of the log, where this reading keeps it itself, and the
    // read locks SQLite holds of it: while it holds one, it reads pages of
    // the state it began with.
    std::vector<std::unique_ptr<char[]>> indexRegions;
    unsigned readLocks = 0;

    bool OwnIndex() const { return logMissing || indexMissing; }
};

// SQLite allocates the layer's file as `szOsFile` bytes: this, with the
// system layer's file after it.
struct GuestFile
{
    sqlite3_file base;
    GuestState* state;
};

constexpr int kRealOffset = int((sizeof(GuestFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                alignof(std::max_align_t));

sqlite3_vfs* g_system = nullptr;

// The open databases by the name SQLite gave each, which a log's name
// leads back to (sqlite3_filename_database).
std::mutex g_databasesMutex;
std::map<const char*, GuestState*> g_databases;

// The file this thread's reading was refused, and the kernel's answer (0:
// the file is there and no regular file).
struct Refusal
{
    std::string file;
    int error = 0;
};
thread_local std::optional<Refusal> t_refusal;

GuestState* stateOf(sqlite3_file* file)
{
    return reinterpret_cast<GuestFile*>(file)->state;
}

sqlite3_file* realOf(sqlite3_file* file)
{
    return stateOf(file)->real;
}

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// SQLite's own layer's way to open a file, and whether it now opens one
// for this thread's reading: the database, or the log index of a database
// a connection holds. The last such open it failed, with why.
using SystemOpen = int (*)(const char*, int, int);
SystemOpen g_systemOpen = nullptr;
thread_local bool t_openingForReading = false;
thread_local std::optional<Refusal> t_openFailed;

// Opens the file with `open`, without waiting on what stands there (a FIFO
// would hold the reading until a writer came), and keeps it only as a
// regular file, whose reads then wait as `flags` asked. -1, with errno, when
// it cannot be opened or is no regular file (0).
int openRegularWith(SystemOpen open, const char* path, int flags, int mode)
{
    const int descriptor = open(path, flags | O_NONBLOCK, mode);
    if (descriptor < 0)
        return -1;
    struct stat status {};
    const int error = ::fstat(descriptor, &status) != 0 ? errno : 0;
    if (error != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        errno = error;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

// SQLite's own layer opens files by their names, as the reading's: as
// above. Its other opens, of other connections or threads, are its own.
int openWithoutWaiting(const char* path, int flags, int mode)
{
    if (!t_openingForReading)
        return g_systemOpen(path, flags, mode);
    const int descriptor = openRegularWith(g_systemOpen, path, flags, mode);
    if (descriptor < 0) {
        const int error = errno;
        t_openFailed = Refusal {path, error};
        errno = error != 0 ? error : ENXIO;
    }
    return descriptor;
}

// SQLite's own layer, run by the superuser, gives an index it opens the
// database's owner: for a reading, which leaves files as it found them,
// it gives none.
using SystemFchown = int (*)(int, uid_t, gid_t);
SystemFchown g_systemFchown = nullptr;

int fchownUnlessReading(int descriptor, uid_t owner, gid_t group)
{
    return t_openingForReading ? 0 : g_systemFchown(descriptor, owner, group);
}

// A call of SQLite's own layer that opens a file for the reading; a file
// it failed to open is the reading's refusal.
template <typename Call>
int openingForReading(Call call)
{
    t_openFailed.reset();
    t_openingForReading = true;
    const int result = call();
    t_openingForReading = false;
    if (result != SQLITE_OK && (result & 0xff) != SQLITE_READONLY && result != SQLITE_BUSY && t_openFailed)
        t_refusal = t_openFailed;
    return result;
}

// The layer's own files, read-only; SQLite's own layer follows no last
// link either.
int openRegular(const char* path)
{
    return openRegularWith([](const char* name, int flags, int mode) { return ::open(name, flags, mode); }, path,
                           O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
}

// Notes the file refused and why, and answers SQLite: a file that another
// program has just put aside (a lease, a journal its writer just removed)
// is waited for as a held database is; any other is refused. SQLite takes
// a journal it cannot open for one a writer left unfinished, which a
// reading could only refuse as such: a journal is refused as unreadable.
int refuse(const char* path, int error, Role role)
{
    if (error == EWOULDBLOCK || (error == ENOENT && role == Role::Journal))
        return SQLITE_BUSY;
    t_refusal = Refusal {path, error};
    if (role != Role::Journal)
        return SQLITE_CANTOPEN;
    return error == EACCES || error == EPERM ? SQLITE_PERM : SQLITE_IOERR;
}

// Whether a connection opened the database since its shared lock was
// taken: it made the log or its index that was missing then.
bool writerCameIn(const GuestState& database)
{
    return (database.logMissing && exists(database.path + "-wal")) ||
           (database.indexMissing && exists(database.path + "-shm"));
}

// Whether pages read now may be of another state than those the reading
// began with: SQLite reads them under a read lock of this reading's own
// index, and a writer came in since, which may have folded the log into
// the database or begun it anew, unseen by that index.
bool snapshotGone(const GuestState* database)
{
    return database && database->held && database->OwnIndex() && database->readLocks != 0 &&
           writerCameIn(*database);
}

// A writer that came in keeps the log's true index: this reading's own is
// torn, so that SQLite takes it as one to rebuild, which needs the
// writer's lock that the layer then refuses.
bool dropIndexIfWriterCameIn(GuestState& database)
{
    if (!writerCameIn(database))
        return false;
    if (!database.indexRegions.empty() && database.indexRegions.front())
        std::memset(database.indexRegions.front().get(), 0, kIndexHeaderBytes);
    return true;
}

int readShort(void* buffer, int amount, ssize_t got)
{
    std::memset(static_cast<char*>(buffer) + got, 0, size_t(amount - got));
    return SQLITE_IOERR_SHORT_READ;
}

// The layer's own files: a log or a journal, read-only.

int ownClose(sqlite3_file* file)
{
    GuestState* state = stateOf(file);
    if (state->descriptor >= 0)
        ::close(state->descriptor);
    delete state;
    return SQLITE_OK;
}

int ownRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    const GuestState* state = stateOf(file);
    if (state->descriptor < 0)
        return readShort(buffer, amount, 0);
    ssize_t got = 0;
    while (got < amount) {
        const ssize_t read = ::pread(state->descriptor, static_cast<char*>(buffer) + got, size_t(amount - got),
                                     offset + got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return SQLITE_IOERR_READ;
        if (read == 0)
            break;
        got += read;
    }
    if (snapshotGone(state->database))
        return SQLITE_BUSY_SNAPSHOT;
    return got < amount ? readShort(buffer, amount, got) : SQLITE_OK;
}

int ownWrite(sqlite3_file*, const void*, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int ownTruncate(sqlite3_file*, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int ownSync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int ownFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    const GuestState* state = stateOf(file);
    struct stat status {};
    if (state->descriptor >= 0 && ::fstat(state->descriptor, &status) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = state->descriptor >= 0 ? status.st_size : 0;
    return SQLITE_OK;
}

// A log and a journal are never locked: the database's locks guard them.
int ownLock(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int ownCheckReservedLock(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int ownFileControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}

int ownSectorSize(sqlite3_file*)
{
    return 4096;
}

int ownDeviceCharacteristics(sqlite3_file*)
{
    return 0;
}

const sqlite3_io_methods kOwnMethods = {
    1,
    ownClose,
    ownRead,
    ownWrite,
    ownTruncate,
    ownSync,
    ownFileSize,
    ownLock,
    ownLock,
    ownCheckReservedLock,
    ownFileControl,
    ownSectorSize,
    ownDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The database and other files: the system layer's, the database's locks
// and its log's index taken as a guest.

int guestClose(sqlite3_file* file)
{
    GuestState* state = stateOf(file);
    if (state->role == Role::Database) {
        const std::lock_guard lock(g_databasesMutex);
        std::erase_if(g_databases, [state](const auto& entry) { return entry.second == state; });
    }
    int result = SQLITE_OK;
    if (state->real) {
        if (state->held)
            state->real->pMethods->xUnlock(state->real, SQLITE_LOCK_NONE);
        result = state->real->pMethods->xClose(state->real);
    }
    sqlite3_free_filename(state->realName);
    delete state;
    return result;
}

int guestRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    const GuestState* state = stateOf(file);
    const int result = state->real->pMethods->xRead(state->real, buffer, amount, offset);
    if (state->role == Role::Database && snapshotGone(state))
        return SQLITE_BUSY_SNAPSHOT;
    return result;
}

int guestWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int guestTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xTruncate(real, size);
}

int guestSync(sqlite3_file* file, int flags)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSync(real, flags);
}

int guestFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileSize(real, size);
}

// Takes the database's shared lock for good the first time SQLite takes
// it, and notes then whether a connection holds the database.
void holdDatabase(GuestState& database)
{
    database.held = true;
    database.logMissing = !exists(database.path + "-wal");
    database.indexMissing = !exists(database.path + "-shm");
}

int guestLock(sqlite3_file* file, int level)
{
    GuestState* state = stateOf(file);
    // A lock above the shared one is a writer's: with it SQLite would roll
    // a journal back, fold the log into the database or remove files.
    if (state->role == Role::Database && level > SQLITE_LOCK_SHARED)
        return SQLITE_BUSY;
    const int result = state->real->pMethods->xLock(state->real, level);
    if (result == SQLITE_OK && state->role == Role::Database && !state->held)
        holdDatabase(*state);
    return result;
}

int guestUnlock(sqlite3_file* file, int level)
{
    GuestState* state = stateOf(file);
    if (state->held && level < SQLITE_LOCK_SHARED)
        return SQLITE_OK;
    return state->real->pMethods->xUnlock(state->real, level);
}

int guestCheckReservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}

int guestFileControl(sqlite3_file* file, int operation, void* argument)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileControl(real, operation, argument);
}

int guestSectorSize(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSectorSize(real);
}

int guestDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

// The index of a database a connection holds is SQLite's own, which its
// system layer opens, read-only (see guestOpen), and maps.
int sharedIndexMap(GuestState& state, int region, int regionSize, int extend, void volatile** mapped)
{
    return openingForReading(
        [&] { return state.real->pMethods->xShmMap(state.real, region, regionSize, extend, mapped); });
}

int guestShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** mapped)
{
    GuestState* state = stateOf(file);
    if (!state->OwnIndex())
        return sharedIndexMap(*state, region, regionSize, extend, mapped);
    auto& regions = state->indexRegions;
    if (size_t(region) >= regions.size()) {
        // A region more of the log, while SQLite indexes it, after a
        // writer came in: the index is rebuilt by that writer, as SQLite's
        // own layer answers while another connection sets one up. The
        // first region is always there, of zeros until SQLite indexes the
        // log: where SQLite finds the writer's locks taken, it waits for
        // them only once it has it; without, it tries again and again, and
        // ends with a broken locking protocol.
        if (region > 0 && writerCameIn(*state)) {
            *mapped = nullptr;
            return SQLITE_BUSY;
        }
        if (!extend && region > 0) {
            *mapped = nullptr;
            return SQLITE_OK;
        }
        while (regions.size() <= size_t(region))
            regions.push_back(std::make_unique<char[]>(size_t(regionSize)));
    }
    *mapped = regions[size_t(region)].get();
    return SQLITE_OK;
}

// An index of this reading's own is shared with no one: its locks are
// SQLite's within the reading, but a writer that came in holds them all.
// SQLite takes that as another connection rebuilding the index, and waits
// for it as for a held database, as long as the reading's wait allows.
int guestShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    GuestState* state = stateOf(file);
    if (!state->OwnIndex())
        return state->real->pMethods->xShmLock(state->real, offset, count, flags);
    unsigned readLocks = 0;
    for (int lock = std::max(offset, kFirstReadLock); lock < offset + count; ++lock)
        readLocks |= 1u << (lock - kFirstReadLock);
    if (flags & SQLITE_SHM_UNLOCK) {
        state->readLocks &= ~readLocks;
        return SQLITE_OK;
    }
    if (dropIndexIfWriterCameIn(*state))
        return SQLITE_BUSY;
    if (flags & SQLITE_SHM_SHARED)
        state->readLocks |= readLocks;
    return SQLITE_OK;
}

void guestShmBarrier(sqlite3_file* file)
{
    GuestState* state = stateOf(file);
    if (!state->OwnIndex()) {
        state->real->pMethods->xShmBarrier(state->real);
        return;
    }
    dropIndexIfWriterCameIn(*state);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int guestShmUnmap(sqlite3_file* file, int deleteIndex)
{
    GuestState* state = stateOf(file);
    if (!state->OwnIndex())
        return state->real->pMethods->xShmUnmap(state->real, deleteIndex);
    state->indexRegions.clear();
    state->readLocks = 0;
    return SQLITE_OK;
}

// Version 2: without the memory-mapped reads of version 3, every page goes
// through guestRead and its look for a writer.
const sqlite3_io_methods kGuestMethods = {
    2,
    guestClose,
    guestRead,
    guestWrite,
    guestTruncate,
    guestSync,
    guestFileSize,
    guestLock,
    guestUnlock,
    guestCheckReservedLock,
    guestFileControl,
    guestSectorSize,
    guestDeviceCharacteristics,
    guestShmMap,
    guestShmLock,
    guestShmBarrier,
    guestShmUnmap,
    nullptr,
    nullptr,
};

GuestState* databaseOfLog(const char* logName)
{
    const std::lock_guard lock(g_databasesMutex);
    const auto found = g_databases.find(sqlite3_filename_database(logName));
    return found == g_databases.end() ? nullptr : found->second;
}

int openOwn(const char* name, sqlite3_file* file, int flags, int* outFlags, std::unique_ptr<GuestState> state)
{
    const bool absentLog = state->role == Role::Log && state->database && state->database->logMissing;
    if (!absentLog) {
        state->descriptor = openRegular(name);
        if (state->descriptor < 0) {
            file->pMethods = nullptr;
            return refuse(name, errno, state->role);
        }
    }
    if (outFlags)
        *outFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    file->pMethods = &kOwnMethods;
    reinterpret_cast<GuestFile*>(file)->state = state.release();
    return SQLITE_OK;
}

// The database's name as SQLite gave it, its parameters with it, and the
// one that has SQLite's own layer open a held database's log index
// read-only: a reading never writes it, nor rebuilds one a writer left.
sqlite3_filename readOnlyIndexName(const char* name)
{
    std::vector<const char*> parameters;
    for (int at = 0; const char* key = sqlite3_uri_key(name, at); ++at) {
        parameters.push_back(key);
        parameters.push_back(sqlite3_uri_parameter(name, key));
    }
    parameters.push_back("readonly_shm");
    parameters.push_back("1");
    return sqlite3_create_filename(sqlite3_filename_database(name), sqlite3_filename_journal(name),
                                   sqlite3_filename_wal(name), int(parameters.size() / 2), parameters.data());
}

// Opens the file through the system layer into the part of `file` after
// the layer's own; nullptr when it could not (SQLite closes no file it
// failed to open: it is closed here).
sqlite3_file* openSystemFile(const char* name, sqlite3_file* file, int flags, int* outFlags, int* result)
{
    auto* real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    *result = g_system->xOpen(g_system, name, real, flags, outFlags);
    if (*result == SQLITE_OK)
        return real;
    if (real->pMethods)
        real->pMethods->xClose(real);
    file->pMethods = nullptr;
    return nullptr;
}

int attachGuest(sqlite3_file* file, std::unique_ptr<GuestState> state)
{
    file->pMethods = &kGuestMethods;
    reinterpret_cast<GuestFile*>(file)->state = state.release();
    return SQLITE_OK;
}

int openDatabase(const char* name, sqlite3_file* file, int flags, int* outFlags, std::unique_ptr<GuestState> state)
{
    // SQLite's own layer opens the database, which holds its locks.
    state->realName = readOnlyIndexName(name);
    const int result = openingForReading([&] {
        int opened = SQLITE_OK;
        state->real = openSystemFile(state->realName, file, flags, outFlags, &opened);
        return opened;
    });
    if (result != SQLITE_OK) {
        sqlite3_free_filename(state->realName);
        return result;
    }
    state->path = name;
    {
        const std::lock_guard lock(g_databasesMutex);
        g_databases[name] = state.get();
    }
    return attachGuest(file, std::move(state));
}

int guestOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto state = std::make_unique<GuestState>();
    state->role = (flags & SQLITE_OPEN_MAIN_DB)        ? Role::Database
                  : (flags & SQLITE_OPEN_WAL)          ? Role::Log
                  : (flags & SQLITE_OPEN_MAIN_JOURNAL) ? Role::Journal
                                                       : Role::Other;
    switch (state->role) {
    case Role::Database: return openDatabase(name, file, flags, outFlags, std::move(state));
    case Role::Log: state->database = databaseOfLog(name); [[fallthrough]];
    case Role::Journal: return openOwn(name, file, flags, outFlags, std::move(state));
    case Role::Other: break;
    }
    // Files of no name of the database's: SQLite's temporary ones.
    int result = SQLITE_OK;
    state->real = openSystemFile(name, file, flags, outFlags, &result);
    return result == SQLITE_OK ? attachGuest(file, std::move(state)) : result;
}

// SQLite removes a log beside a database of no pages as it opens it: a
// reading removes nothing, and is refused as one that would write where
// there is something to remove.
int guestDelete(sqlite3_vfs*, const char* name, int)
{
    return exists(name) ? SQLITE_READONLY : SQLITE_IOERR_DELETE_NOENT;
}

sqlite3_vfs g_guest;

void registerGuest()
{
    g_system = sqlite3_vfs_find(nullptr);
    // The system layer's calls but for opening and removing files: the
    // others take no part of the layer's own.
    g_guest = *g_system;
    g_guest.szOsFile = kRealOffset + g_system->szOsFile;
    g_guest.pNext = nullptr;
    g_guest.zName = kName;
    g_guest.xOpen = guestOpen;
    g_guest.xDelete = guestDelete;
    sqlite3_vfs_register(&g_guest, 0);
    if (g_system->iVersion >= 3 && g_system->xGetSystemCall && g_system->xSetSystemCall) {
        g_systemOpen = reinterpret_cast<SystemOpen>(g_system->xGetSystemCall(g_system, "open"));
        if (g_systemOpen)
            g_system->xSetSystemCall(g_system, "open", reinterpret_cast<sqlite3_syscall_ptr>(openWithoutWaiting));
        g_systemFchown = reinterpret_cast<SystemFchown>(g_system->xGetSystemCall(g_system, "fchown"));
        if (g_systemFchown)
            g_system->xSetSystemCall(g_system, "fchown", reinterpret_cast<sqlite3_syscall_ptr>(fchownUnlessReading));
    }
}

}

const char* SqliteGuestVfs::Name()
{
    static std::once_flag registered;
    std::call_once(registered, registerGuest);
    return kName;
}

QString SqliteGuestVfs::TakeRefusal()
{
    if (!t_refusal)
        return QString();
    const Refusal refusal = *std::exchange(t_refusal, std::nullopt);
    const QString why = refusal.error ? qt_error_string(refusal.error) : ReasonText(Reason::NotRegularFile);
    return QStringLiteral("%1: %2").arg(QFile::decodeName(QByteArray::fromStdString(refusal.file)), why);
}

}
