#pragma once

#include <QThread>

#include <mutex>

class QObject;

// A thread that runs an event loop and is ended by its owner. End() never kills it: a thread that
// may hold a lock or be writing onto a stick would leave it broken. What the thread did is visible
// to the owner after End() also for ThreadSanitizer: the loop's end and the owner's wait meet at a
// standard mutex (Qt's own hand-over is invisible to it).
//
// Threads: made, started and ended by one thread (the owner's), which must not be this thread.
class EventThread : public QThread
{
    Q_OBJECT

public:
    explicit EventThread(QObject* parent = nullptr);
    ~EventThread() override;

    // Ends the loop and waits for the thread. With aLastContext (an object living on this thread)
    // the loop ends only after the events already posted to that object (a stop request, say);
    // without, after the event at hand. After aWarningMs the wait is logged at level 4 under aTag
    // and goes on. Answers true.
    bool End(int aWarningMs, const char* aTag, QObject* aLastContext = nullptr);

protected:
    void run() override;

private:
    std::mutex iHandOver;
};
