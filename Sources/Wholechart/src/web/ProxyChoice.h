#pragma once

#include <QNetworkProxy>
#include <QUrl>

#include <optional>

namespace web {

// The proxy for a request: the "https_proxy" environment variable when set (hosts listed in
// "no_proxy" go direct), otherwise the system's first proxy with a host, otherwise none (the
// access manager keeps its default).
class ProxyChoice
{
public:
    // The port of a proxy URL that names none, as curl assumes.
    static constexpr quint16 kDefaultPort = 1080;

    static std::optional<QNetworkProxy> For(const QUrl& target);
    // The proxy named by a "https_proxy" value; empty text or no host gives none.
    static std::optional<QNetworkProxy> FromEnvironmentValue(const QString& value);
    // Whether a "no_proxy" value ("a.example,.b.example,127.0.0.1" or "*") exempts host.
    static bool IsExempt(const QString& noProxy, const QString& host);
};

} // namespace web
