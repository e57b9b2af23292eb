#pragma once

#include <QString>

namespace LoggerDetail {

// Replaces the value of every "key=" parameter (any name ending in "key", in any case: "key=",
// "apikey=", "masheryKey=") with "***", up to the next '&', '#', quote, angle bracket or white
// space. Access keys travel in URL queries; this keeps them out of the log whoever logs the URL.
QString hideKeys(const QString& text);

} // namespace LoggerDetail
