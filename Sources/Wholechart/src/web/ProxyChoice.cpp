/*
 * Picks a proxy in a fixed order, the environment value first and then the system's answer for the
 * target. An exempt host ends the search with no proxy, so the system is not asked either, while
 * an environment value that yields no host falls through to the system.
 */
#include "web/ProxyChoice.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>

namespace web {

std::optional<QNetworkProxy> ProxyChoice::For(const QUrl& target)
{
    const QString environment = qEnvironmentVariable("https_proxy");
    if (!environment.trimmed().isEmpty()) {
        if (IsExempt(qEnvironmentVariable("no_proxy"), target.host()))
            return std::nullopt;
        if (auto proxy = FromEnvironmentValue(environment))
            return proxy;
    }
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(target))) {
        if (!proxy.hostName().isEmpty())
            return proxy;
    }
    return std::nullopt;
}

std::optional<QNetworkProxy> ProxyChoice::FromEnvironmentValue(const QString& value)
{
    QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains("://"))
        text.prepend("http://"); // "proxy:3128" would otherwise read as a scheme
    const QUrl url(text, QUrl::TolerantMode);
    if (url.host().isEmpty())
        return std::nullopt;
    const int port = url.port(kDefaultPort);
    // User name and password are percent-decoded, so "p%40ss" in the URL becomes "p@ss".
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), static_cast<quint16>(port),
                         url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded));
}

bool ProxyChoice::IsExempt(const QString& noProxy, const QString& host)
{
    const QString wanted = host.toLower();
    for (QString entry : noProxy.split(',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry.isEmpty())
            continue;
        if (entry == "*")
            return true;
        // ".b.example" and "b.example" thus mean the same, and the host b.example itself is exempt
        // along with its subdomains.
        if (entry.startsWith('.'))
            entry.remove(0, 1);
        // The added dot keeps matches on label borders: "b.example" covers "x.b.example" but not
        // "ab.example".
        if (wanted == entry || wanted.endsWith('.' + entry))
            return true;
    }
    return false;
}

} // namespace web
