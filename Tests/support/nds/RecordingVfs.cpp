#include "RecordingVfs.h"

#include <mutex>
#include <sqlite3.h>
#include <stdexcept>

namespace TestSupport {

struct RecordingVfs::State
{
    // SQLite keeps a pointer to this struct while it is registered, so the State must not move in
    // memory.
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    mutable std::mutex mutex;
    std::string zipvfsJournalMode;
    std::vector<OpenedDatabase> opened;
    std::vector<std::string> pragmas;
};

namespace {

using State = RecordingVfs::State;

struct ShimFile
{
    // Must stay the first member: SQLite passes sqlite3_file pointers, which are cast to ShimFile.
    // The real file starts right after the struct, at byte 16 where pointers take eight bytes.
    sqlite3_file base;
    State* state;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

State& stateOf(sqlite3_vfs* vfs)
{
    return *static_cast<State*>(vfs->pAppData);
}
sqlite3_vfs* realOf(sqlite3_vfs* vfs)
{
    return stateOf(vfs).real;
}
sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<ShimFile*>(file)->real();
}

int fileControl(sqlite3_file* file, int op, void* argument)
{
    if (op == SQLITE_FCNTL_PRAGMA) {
        State& state = *reinterpret_cast<ShimFile*>(file)->state;
        char** values = static_cast<char**>(argument);
        std::lock_guard<std::mutex> lock(state.mutex);
        state.pragmas.push_back(std::string(values[1]) + (values[2] ? std::string("=") + values[2] : ""));
        if (sqlite3_stricmp(values[1], "zipvfs_journal_mode") == 0 && !state.zipvfsJournalMode.empty()) {
            values[0] = sqlite3_mprintf("%s", state.zipvfsJournalMode.c_str());
            return SQLITE_OK;
        }
    }
    return realOf(file)->pMethods->xFileControl(realOf(file), op, argument);
}

// Version 1 tells SQLite that the methods end with xDeviceCharacteristics, so the null
// shared-memory and mapping entries are not called. Without shared memory, WAL works only in
// exclusive locking mode.
const sqlite3_io_methods kMethods = {
    1,
    [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return realOf(f)->pMethods->xRead(realOf(f), b, n, o);
    },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); },
    [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); },
    [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); },
    [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); },
    [](sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); },
    &fileControl,
    [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

void recordOpen(State& state, const char* name)
{
    // The parameters lie in memory behind the name that SQLite passes to xOpen, so this needs that
    // very pointer, not a copy of the string. For "file:a.db?mode=ro" the map gets mode = ro.
    RecordingVfs::OpenedDatabase database{name, {}};
    for (int i = 0; const char* key = sqlite3_uri_key(name, i); ++i)
        database.parameters[key] = sqlite3_uri_parameter(name, key);
    std::lock_guard<std::mutex> lock(state.mutex);
    state.opened.push_back(std::move(database));
}

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    shim->state = &stateOf(vfs);
    const int result = realOf(vfs)->xOpen(realOf(vfs), name, shim->real(), flags, outFlags);
    // SQLite closes the file whenever pMethods is set, so it mirrors the real file's.
    shim->base.pMethods = shim->real()->pMethods ? &kMethods : nullptr;
    // Journals and temporary files are opened through here too, the latter with a null name, and
    // are not recorded.
    if (result == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB))
        recordOpen(*shim->state, name);
    return result;
}

} // namespace

RecordingVfs::RecordingVfs() : mState(std::make_unique<State>())
{
    // Initialising registers the built-in VFSs, so that there is a default to find.
    sqlite3_initialize();
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real)
        throw std::runtime_error("no default SQLite VFS");
    mState->real = real;
    sqlite3_vfs& vfs = mState->vfs;
    // Version 2 includes xCurrentTimeInt64, the last method set below.
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = "recording";
    vfs.pAppData = mState.get();
    vfs.xOpen = &openFile;
    vfs.xDelete = [](sqlite3_vfs* v, const char* n, int s) { return realOf(v)->xDelete(realOf(v), n, s); };
    vfs.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* r) {
        return realOf(v)->xAccess(realOf(v), n, f, r);
    };
    vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
        return realOf(v)->xFullPathname(realOf(v), n, size, out);
    };
    vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) { return realOf(v)->xDlOpen(realOf(v), n); };
    vfs.xDlError = [](sqlite3_vfs* v, int n, char* out) { realOf(v)->xDlError(realOf(v), n, out); };
    vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* s) { return realOf(v)->xDlSym(realOf(v), h, s); };
    vfs.xDlClose = [](sqlite3_vfs* v, void* h) { realOf(v)->xDlClose(realOf(v), h); };
    vfs.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
        return realOf(v)->xRandomness(realOf(v), n, out);
    };
    vfs.xSleep = [](sqlite3_vfs* v, int us) { return realOf(v)->xSleep(realOf(v), us); };
    vfs.xCurrentTime = [](sqlite3_vfs* v, double* t) { return realOf(v)->xCurrentTime(realOf(v), t); };
    vfs.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
        return realOf(v)->xGetLastError(realOf(v), n, out);
    };
    vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
        return realOf(v)->xCurrentTimeInt64(realOf(v), t);
    };
    // The 1 makes this the default, so connections that name no VFS use it. The real one had to be
    // looked up earlier, or the search would return this layer.
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK)
        throw std::runtime_error("cannot register the recording SQLite VFS");
}

RecordingVfs::~RecordingVfs()
{
    // Runs before mState is freed, so SQLite does not keep a pointer to a dead struct.
    sqlite3_vfs_unregister(&mState->vfs);
}

void RecordingVfs::setZipvfsJournalMode(const std::string& mode)
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->zipvfsJournalMode = mode;
}

std::vector<RecordingVfs::OpenedDatabase> RecordingVfs::opened() const
{
    // The list is copied under the lock, so the caller can walk it while other threads open
    // databases.
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->opened;
}

std::vector<std::string> RecordingVfs::pragmas() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->pragmas;
}

} // namespace TestSupport
