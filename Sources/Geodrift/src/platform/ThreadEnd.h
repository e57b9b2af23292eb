#pragma once

#include <QThread>

// Waits for a thread that was asked to end (its event loop quit, its work cancelled). A thread is
// never killed: one that may hold a lock or be writing onto a stick would leave it broken. After
// aWarningMs the wait is logged at level 4 under aTag and goes on. Answers true.
//
// Threads: any thread but the one waited for.
bool WaitForThreadEnd(QThread& aThread, int aWarningMs, const char* aTag);
