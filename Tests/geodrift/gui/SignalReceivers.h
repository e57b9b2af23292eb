#pragma once

#include <QObject>

// How many connections a signal of an object has, by its SIGNAL() text
// (receiverCount(button, SIGNAL(clicked(bool)))): QObject::receivers is protected, but a pointer to
// it taken through a derived class is an ordinary pointer to QObject's member.
inline int receiverCount(const QObject* object, const char* signal)
{
    struct Access : QObject
    {
        using QObject::receivers;
    };
    return (object->*(&Access::receivers))(signal);
}
