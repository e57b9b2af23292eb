#pragma once

#include <QDialog>

class QTranslator;
class StewardManager;

// A hidden window standing in for MainWindow until the tray icon is built: it adopts the
// supervisor, starts it 500 ms after the event loop begins, and answers a second start of the
// program. Replace it in main.cpp.
//
// Threads: GUI thread only; onShowExistingApp() arrives queued from the single-instance watcher.
class StandInMainWindow : public QDialog
{
    Q_OBJECT

public:
    // The start flag and the translator are MainWindow's (language changes); unused here.
    StandInMainWindow(StewardManager* supervisor, bool start, QTranslator* translator, QWidget* parent);

    // Schedules onStart() 500 ms after the event loop begins.
    void start();

public slots:
    void onShowExistingApp();
    void onStart();

private:
    QString tag(const char* operation) const;

    StewardManager* iStewardManager;
};
