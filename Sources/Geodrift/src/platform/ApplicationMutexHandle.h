#pragma once

#include <QString>

#include <memory>

// The operating system's single-instance guard behind ApplicationMutex: the first process that
// acquires it is the one instance; a later process that finds it taken wakes the holder once and
// gets no handle. On Linux the flock on a lock file in the user's runtime folder decides (a lock
// file that no live process holds is taken over, whatever it holds and however old it is), and a
// Unix socket beside it, listening from Acquire() on, carries the wake-ups (one connection, one
// wake-up). When the socket cannot be made, the holder still runs, without wake-ups.
//
// Threads: Acquire() on the GUI thread; Wait() only on the watcher thread; Wake() from any thread.
// The handle must outlive every Wait() (ApplicationMutex destroys it only after its thread ended).
class ApplicationMutexHandle
{
public:
    enum class Outcome
    {
        Acquired,        // this process is the one instance
        AnotherInstance, // another instance runs; error is 0 when it was woken, else why not
        Failed,          // the guard could not be made; error says why
    };

    enum class Event
    {
        AnotherStart, // another process started (once per start)
        Woken,        // Wake() was called
        Nothing,      // the wait failed; the caller waits again
    };

    // folder empty: the platform's place (on Linux $XDG_RUNTIME_DIR). error: an errno value.
    static std::unique_ptr<ApplicationMutexHandle> Acquire(const QString& folder, Outcome& outcome,
                                                           int& error);

    ~ApplicationMutexHandle();
    ApplicationMutexHandle(const ApplicationMutexHandle&) = delete;
    ApplicationMutexHandle& operator=(const ApplicationMutexHandle&) = delete;

    // Why later starts cannot wake this instance (what lies in the way); empty when they can.
    QString WakeUpProblem() const;

    // Blocks until another process starts or Wake() is called.
    Event Wait();
    // Ends the current or next Wait().
    void Wake();

private:
    struct Native;
    explicit ApplicationMutexHandle(std::unique_ptr<Native> native);

    std::unique_ptr<Native> iNative;
};
