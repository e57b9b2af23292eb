#pragma once

#include "platform/LogTag.h"

#include <QString>
#include <QThread>

#include <atomic>

class ApplicationMutexHandle;

// Keeps the program to one instance per user. Create() takes the single-instance guard (or, when
// another instance holds it, wakes that instance and answers false); the thread (run()) then
// watches the guard and emits showExistingApp() once for every later start of the program, until
// Stop() wakes it and releases the guard.
//
// Threads: Create(), Stop() and the destructor on the GUI thread; run() on the object's own
// thread (the watcher), which emits showExistingApp() (connect it queued). iApplicationMutex is
// shared by both: written only on the GUI thread, atomically, and cleared before the watcher is
// woken, which is how the watcher knows it must end; the handle it points to is destroyed only
// after the watcher has ended.
class ApplicationMutex : public QThread, public LogSource<ApplicationMutex>
{
    Q_OBJECT

public:
    // folder: where the guard lives (tests give their own); empty for the platform's place.
    explicit ApplicationMutex(QObject* parent = nullptr, const QString& folder = QString());
    ~ApplicationMutex() override;

    // True when this process is the one instance (also when called again after that).
    bool Create();
    // Wakes and ends the watcher, then releases the guard. Nothing without a successful Create().
    void Stop();
    // Why the last Create() answered false (an errno value); 0 when another instance runs and was
    // told to show itself.
    int LastError() const { return iLastError; }

signals:
    void showExistingApp();

protected:
    void run() override;

private:
    // Says on stderr and in the log why later starts cannot wake this instance, if they cannot.
    void reportWakeUpProblem(const QString& problem) const;

    std::atomic<ApplicationMutexHandle*> iApplicationMutex{nullptr};
    QString iFolder;
    int iLastError = 0;
};
