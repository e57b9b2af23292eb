#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the application's event loop with exit code 0 when the process is asked to end (SIGTERM
// and SIGINT on Linux), so that main's exit sequence runs as after "Quit". One object at a time.
//
// Threads: made and destroyed on the GUI thread after the application object; the signal
// handler only writes a byte into a socket pair, and the GUI thread reads it (iNotifier).
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private slots:
    void onSignalled();

private:
    QSocketNotifier* iNotifier = nullptr;
};
