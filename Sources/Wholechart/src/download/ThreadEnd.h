#pragma once

#include <QString>

#include <memory>

class QThread;

namespace NWholechart {

// Ends a thread that runs an event loop: asks the loop to quit and waits up to waitMs for it. Qt
// aborts the process when a running QThread is destroyed, and a thread can outlast any wait (the
// network module's own thread holds whoever ends it while it reads an answer head that goes on):
// such a thread is not destroyed but left to end by itself and deleted once it has, by the event
// loop of the thread it belongs to (or never, when the process ends first). A line under tag says
// so. Called by the thread's owner, never on the thread itself.
void EndThread(std::unique_ptr<QThread> thread, int waitMs, const QString& tag);

} // namespace NWholechart
