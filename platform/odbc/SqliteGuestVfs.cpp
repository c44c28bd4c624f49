#include "platform/odbc/SqliteGuestVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace tw::odbc {

namespace {

// Short: the URI that names it shares the driver's 511 bytes with the
// database's path.
constexpr char kName[] = "twguest";

// What SQLite opened a file as.
enum class Role
{
    Database,
    Log,
    Other
};

// The layer's own part of an open file; `real` is the system layer's file,
// none for a log that is not there, which reads as an empty one.
struct GuestState
{
    Role role = Role::Other;
    sqlite3_file* real = nullptr;
    // Of a database: its name as SQLite gave it, with its links followed.
    std::string path;
    // Of a database: whether its shared lock is taken and held, and which
    // of the files a connection keeps beside it were missing then. Of a
    // log: its database.
    bool held = false;
    bool logMissing = false;
    bool indexMissing = false;
    GuestState* database = nullptr;
    // The index of the log, where this reading keeps it itself.
    std::vector<std::unique_ptr<char[]>> indexRegions;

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

// Whether a connection opened the database since its shared lock was
// taken: it made the log or its index that was missing then.
bool writerCameIn(const GuestState& database)
{
    return (database.logMissing && exists(database.path + "-wal")) ||
           (database.indexMissing && exists(database.path + "-shm"));
}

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
    delete state;
    return result;
}

int guestRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    const GuestState* state = stateOf(file);
    if (!state->real) {
        std::memset(buffer, 0, size_t(amount));
        return SQLITE_IOERR_SHORT_READ;
    }
    const int result = state->real->pMethods->xRead(state->real, buffer, amount, offset);
    const GuestState* database = state->role == Role::Database ? state : state->database;
    // Pages read after a writer came in may be of another state than those
    // read before: the reading is failed as one of a held database.
    if (database && database->held && database->OwnIndex() && writerCameIn(*database))
        return SQLITE_BUSY;
    return result;
}

int guestWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = realOf(file);
    return real ? real->pMethods->xWrite(real, buffer, amount, offset) : SQLITE_READONLY;
}

int guestTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* real = realOf(file);
    return real ? real->pMethods->xTruncate(real, size) : SQLITE_READONLY;
}

int guestSync(sqlite3_file* file, int flags)
{
    sqlite3_file* real = realOf(file);
    return real ? real->pMethods->xSync(real, flags) : SQLITE_OK;
}

int guestFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = realOf(file);
    if (real)
        return real->pMethods->xFileSize(real, size);
    *size = 0;
    return SQLITE_OK;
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
    if (!state->real)
        return SQLITE_OK;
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
    if (!state->real)
        return SQLITE_OK;
    if (state->held && level < SQLITE_LOCK_SHARED)
        return SQLITE_OK;
    return state->real->pMethods->xUnlock(state->real, level);
}

int guestCheckReservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* real = realOf(file);
    if (real)
        return real->pMethods->xCheckReservedLock(real, reserved);
    *reserved = 0;
    return SQLITE_OK;
}

int guestFileControl(sqlite3_file* file, int operation, void* argument)
{
    sqlite3_file* real = realOf(file);
    return real ? real->pMethods->xFileControl(real, operation, argument) : SQLITE_NOTFOUND;
}

int guestSectorSize(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real ? real->pMethods->xSectorSize(real) : 4096;
}

int guestDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real ? real->pMethods->xDeviceCharacteristics(real) : 0;
}

int guestShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** mapped)
{
    GuestState* state = stateOf(file);
    if (!state->OwnIndex())
        return state->real->pMethods->xShmMap(state->real, region, regionSize, extend, mapped);
    auto& regions = state->indexRegions;
    if (size_t(region) >= regions.size()) {
        if (!extend) {
            *mapped = nullptr;
            return SQLITE_OK;
        }
        while (regions.size() <= size_t(region))
            regions.push_back(std::make_unique<char[]>(size_t(regionSize)));
    }
    *mapped = regions[size_t(region)].get();
    return SQLITE_OK;
}

int guestShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    GuestState* state = stateOf(file);
    // An index of this reading's own is shared with no one.
    return state->OwnIndex() ? SQLITE_OK : state->real->pMethods->xShmLock(state->real, offset, count, flags);
}

void guestShmBarrier(sqlite3_file* file)
{
    GuestState* state = stateOf(file);
    if (state->OwnIndex())
        std::atomic_thread_fence(std::memory_order_seq_cst);
    else
        state->real->pMethods->xShmBarrier(state->real);
}

int guestShmUnmap(sqlite3_file* file, int deleteIndex)
{
    GuestState* state = stateOf(file);
    if (!state->OwnIndex())
        return state->real->pMethods->xShmUnmap(state->real, deleteIndex);
    state->indexRegions.clear();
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

int guestOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto state = std::make_unique<GuestState>();
    state->role = (flags & SQLITE_OPEN_MAIN_DB) ? Role::Database : (flags & SQLITE_OPEN_WAL) ? Role::Log : Role::Other;
    if (state->role == Role::Log) {
        // A log is never made; one this reading indexes itself is only read.
        flags &= ~SQLITE_OPEN_CREATE;
        state->database = databaseOfLog(name);
        if (state->database && state->database->OwnIndex()) {
            if (state->database->logMissing) {
                if (outFlags)
                    *outFlags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
                file->pMethods = &kGuestMethods;
                reinterpret_cast<GuestFile*>(file)->state = state.release();
                return SQLITE_OK;
            }
            flags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
        }
    }
    auto* real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    const int result = g_system->xOpen(g_system, name, real, flags, outFlags);
    if (result != SQLITE_OK) {
        // A file the system layer could not open is not closed by SQLite.
        if (real->pMethods)
            real->pMethods->xClose(real);
        file->pMethods = nullptr;
        return result;
    }
    state->real = real;
    if (state->role == Role::Database) {
        state->path = name;
        const std::lock_guard lock(g_databasesMutex);
        g_databases[name] = state.get();
    }
    file->pMethods = &kGuestMethods;
    reinterpret_cast<GuestFile*>(file)->state = state.release();
    return SQLITE_OK;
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
}

}

const char* SqliteGuestVfs::Name()
{
    static std::once_flag registered;
    std::call_once(registered, registerGuest);
    return kName;
}

}
