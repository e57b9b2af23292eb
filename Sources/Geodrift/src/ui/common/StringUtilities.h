#pragma once

#include <QString>

// Text helpers. Any thread.
namespace StringUtilities {

// Keeps ASCII letters, ASCII digits and ASCII white space, with each white-space character
// turned into "_" ("Europe (West) 2019.1" gives "Europe_West_20191"): a part of an object name.
QString StripNonAlphaNumeric(const QString& text);

} // namespace StringUtilities
