/*
 * Holds only the out-of-line constructor and destructor of the abstract engine interface.
 */
#include "supervisor/StickEngine.h"

StickEngine::StickEngine(QObject* parent) : QObject(parent) {}

StickEngine::~StickEngine() = default;
