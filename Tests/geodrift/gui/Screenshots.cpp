/*
 * Grabs a widget into a PNG file in a folder named after the running test.
 */
#include "Screenshots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace {

QString safe(QString name)
{
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

} // namespace

namespace Screenshots {

QString folder()
{
    QString root = qEnvironmentVariable("GEODRIFT_SCREENSHOT_DIR");
    if (root.isEmpty())
        root = QStringLiteral(GEODRIFT_DEFAULT_SCREENSHOT_DIR);
    QString path = root;
    // Outside a running test, as in SetUpTestSuite, this is null and the files go straight into
    // the root folder.
    if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info()) {
        path += QLatin1Char('/') + safe(QString::fromUtf8(test->test_suite_name())) + QLatin1Char('/') +
                safe(QString::fromUtf8(test->name()));
    }
    QDir().mkpath(path);
    return path;
}

QString save(QWidget* widget, const QString& name)
{
    if (!widget)
        return QString();
    if (!widget->isVisible())
        widget->show();
    // Lets pending show and layout events run before the grab, so the picture has the final
    // geometry.
    QCoreApplication::processEvents();
    const QString path = folder() + QLatin1Char('/') + safe(name) + QStringLiteral(".png");
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace Screenshots
