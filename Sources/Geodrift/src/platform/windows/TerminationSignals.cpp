#include "platform/TerminationSignals.h"

// Windows ends a tray program through its window messages, which Qt turns into a normal quit.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::onSignalled() {}
