#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Catches every web page the code under test opens with QDesktopServices::openUrl (http and
// https), instead of a browser, while it exists.
//
// Threads: GUI thread only.
class UrlCapture : public QObject
{
    Q_OBJECT

public:
    UrlCapture();
    ~UrlCapture() override;

    const QList<QUrl>& urls() const { return iUrls; }
    void clear() { iUrls.clear(); }

public slots:
    void openUrl(const QUrl& url);

private:
    QList<QUrl> iUrls;
};
