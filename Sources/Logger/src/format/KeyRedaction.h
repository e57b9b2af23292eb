#pragma once

#include <QString>

namespace LoggerDetail {

// Replaces with "***" the value of every key, token and credential in the forms they travel in,
// names matched in any case:
//   - URL parameters whose name ends in "key" or "token": "key=", "apikey=", "masheryKey=",
//     "access_token=" (up to the next '&', '#', quote, angle bracket or white space), also
//     percent-encoded inside another parameter ("key%3D", up to "%26" or "%23");
//   - JSON members with such names: "key": "..." (the whole string), "access_token": 123;
//   - header lines with such names: "X-Api-Key: ...", "ApiKey: ..." (one word);
//   - "Authorization:" and "Proxy-Authorization:" lines: everything after the scheme word
//     ("Bearer", "Basic") up to the end of the line.
// Keys travel in URLs, request headers and answers; this keeps them out of the log whoever
// logs them.
QString hideKeys(const QString& text);

} // namespace LoggerDetail
