#pragma once

#include <QString>
#include <QtGlobal>

// The checked stick's volume as the screens see it: the supervisor's latest reading, made off the
// GUI thread, so a screen never asks the disk (a pulled or slow stick must not stall the GUI thread).
struct StickStorage
{
    // A stick passed its check and its volume could be read.
    bool valid = false;
    // The volume is mounted and readable.
    bool ready = false;
    // The stick's root folder (its mount point), the one path every later step works below.
    QString stickPath;
    qint64 bytesFree = 0;
    qint64 bytesTotal = 0;
    // A reading of the stick below stickPath was asked for and has not answered yet: there are no
    // figures to show (not even zeros).
    bool pending = false;
};
