/*
 * Registers itself for http and https; Qt calls openUrl() by its name, so renaming the slot means
 * changing both strings.
 */
#include "UrlCapture.h"

#include <QDesktopServices>

UrlCapture::UrlCapture()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
}

UrlCapture::~UrlCapture()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void UrlCapture::openUrl(const QUrl& url)
{
    iUrls.append(url);
}
