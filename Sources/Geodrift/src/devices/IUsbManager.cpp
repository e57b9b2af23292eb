/*
 * Defines only the interface's constructor and destructor; subclasses supply the operations.
 */
#include "devices/IUsbManager.h"

IUsbManager::IUsbManager(QObject* parent) : QObject(parent) {}

IUsbManager::~IUsbManager() = default;
