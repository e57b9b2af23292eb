// Types that travel in queued signals between the full-map threads, registered when the library
// is loaded. Signals carry 64-bit values as qint64 throughout; "int64_t" (long on this platform,
// where qint64 is long long) is registered as well for connections made by name.
#include "web/HttpQuery.h"

#include <QMetaType>

#include <cstdint>

namespace web {
namespace {

struct MetaTypeRegistration
{
    MetaTypeRegistration()
    {
        qRegisterMetaType<std::int64_t>("int64_t");
        qRegisterMetaType<web::HttpQuery::Result>("web::HttpQuery::Result");
    }
};

const MetaTypeRegistration kRegistration;

} // namespace
} // namespace web
