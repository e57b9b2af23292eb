#pragma once

#include <QString>

class QObject;

// "<class>::<operation>", the tag of a log line, with the class as the object's meta-object names
// it (so a subclass logs under its own name). Any thread.
QString logTag(const QObject* object, const char* operation);
