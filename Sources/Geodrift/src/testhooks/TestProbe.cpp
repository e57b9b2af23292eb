/*
 * Lets a test read the state of the running user interface over a local socket. Start checks the
 * environment and the folder and then listens; every complete line a client sends goes through
 * serve to answer, which picks the query and returns one JSON object. For a widget query, resolve
 * walks the path step by step and describe turns the end point into JSON. All of this runs in the
 * event loop's slots, so a busy GUI thread delays the replies. Without GEODRIFT_TEST_HOOKS only a
 * Start that returns false is left.
 */
#include "testhooks/TestProbe.h"

#if defined(GEODRIFT_TEST_HOOKS)

#include "platform/LogTag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace TestProbe {

namespace {

// A request longer than this is not one of ours: the connection is closed.
constexpr qint64 kMaxRequest = 4096;

// The class tests come before the window test, so a label shown as a window of its own answers
// with its text and not with its window title. Widgets of other kinds that are no windows have an
// empty text.
QString widgetText(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (widget->isWindow())
        return widget->windowTitle();
    return QString();
}

// What one step of a path found: a widget, or an action of a menu.
struct Found
{
    // When action is set, widget is still the menu that holds it; describe needs the menu for the
    // position and the layout direction.
    QWidget* widget = nullptr;
    QAction* action = nullptr;
};

struct Step
{
    QString name;
    QString text;
    // Tells "name[]", which demands an empty text, from "name", which demands none.
    bool byText = false;
};

// "okButton[OK]" gives the name okButton and the text OK, "[OK]" an empty name with the text OK,
// and "@QLabel" is kept whole as a name without text. The name ends at the first "[", and the last
// character must be "]". As the path is split at "/" beforehand, a text cannot contain a slash.
Step parseStep(const QString& segment)
{
    static const QRegularExpression kWithText(QStringLiteral("^([^\\[]*)\\[(.*)\\]$"));
    const QRegularExpressionMatch match = kWithText.match(segment);
    if (!match.hasMatch())
        return {segment, QString(), false};
    return {match.captured(1), match.captured(2), true};
}

// Looks at all levels below the widget, hidden children included.
bool holdsText(QWidget* widget, const QString& text)
{
    if (widgetText(widget) == text)
        return true;
    const QList<QWidget*> below = widget->findChildren<QWidget*>();
    return std::any_of(below.begin(), below.end(), [&](QWidget* child) { return widgetText(child) == text; });
}

// Returns the first visible match, otherwise the first hidden one, otherwise null. A test can
// therefore still query a widget that is not shown, but a hidden twin never wins over a visible
// one.
QWidget* pick(const QList<QWidget*>& candidates, const Step& step)
{
    QWidget* hidden = nullptr;
    for (QWidget* candidate : candidates) {
        if (step.name.startsWith(QLatin1Char('@'))) {
            // inherits follows the chain of base classes, so "@QAbstractButton" also takes a
            // QPushButton.
            if (!candidate->inherits(step.name.mid(1).toLatin1().constData()))
                continue;
        } else if (!step.name.isEmpty() && candidate->objectName() != step.name) {
            continue;
        }
        // Without a name the text is the widget's own, or every container of it would match.
        if (step.byText &&
            (step.name.isEmpty() ? widgetText(candidate) != step.text : !holdsText(candidate, step.text)))
            continue;
        if (candidate->isVisible())
            return candidate;
        if (!hidden)
            hidden = candidate;
    }
    return hidden;
}

// With a text in brackets only that text counts and the name before it is ignored. The "&" that
// marks a shortcut key is removed before comparing, so "Quit" finds an action labelled "&Quit".
QAction* pickAction(QMenu* menu, const Step& step)
{
    const QString wanted = step.byText ? step.text : step.name;
    for (QAction* action : menu->actions()) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (action->objectName() == wanted || text == wanted)
            return action;
    }
    return nullptr;
}

// Each step settles on one match and is not revisited: if a later step finds nothing below it, the
// whole path fails, even if another candidate would have led on. A path without segments, such as
// "/", gives an empty result, which describe reports as not found.
Found resolve(const QString& path)
{
    Found found;
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < segments.size(); ++i) {
        const Step step = parseStep(segments.at(i));
        // An action is the end of a path; a further segment makes it fail.
        if (found.action)
            return {};
        // A menu's actions are tried first. If none fits, the step goes on to the widgets below
        // the menu like any other.
        if (auto* menu = qobject_cast<QMenu*>(found.widget)) {
            if (QAction* action = pickAction(menu, step)) {
                found.action = action;
                continue;
            }
        }
        const QList<QWidget*> candidates =
            found.widget ? found.widget->findChildren<QWidget*>() : QApplication::allWidgets();
        found.widget = pick(candidates, step);
        if (!found.widget)
            return {};
    }
    return found;
}

QJsonObject rectangle(const QRect& rect)
{
    return {{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

QJsonObject describe(const Found& found)
{
    if (!found.widget)
        return {{"found", false}};
    QJsonObject answer;
    if (found.action) {
        // The cast holds because resolve sets an action only after it has found the widget to be a
        // QMenu.
        auto* menu = static_cast<QMenu*>(found.widget);
        const QRect local = menu->actionGeometry(found.action);
        // actionGeometry is relative to the menu, so the corner is mapped to the screen to match
        // the coordinates given for widgets.
        answer = rectangle(QRect(menu->mapToGlobal(local.topLeft()), local.size()));
        answer.insert("class", "QAction");
        answer.insert("visible", menu->isVisible() && found.action->isVisible());
        answer.insert("enabled", found.action->isEnabled());
        // The label is given unchanged, with its "&", although pickAction compares without it.
        answer.insert("text", found.action->text());
        answer.insert("checkable", found.action->isCheckable());
        answer.insert("checked", found.action->isChecked());
    } else {
        const QWidget* widget = found.widget;
        // This is the widget's area without a window frame, whereas windows() reports the frame
        // too; the two differ for a decorated window.
        answer = rectangle(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
        answer.insert("class", widget->metaObject()->className());
        answer.insert("visible", widget->isVisible());
        answer.insert("enabled", widget->isEnabled());
        answer.insert("text", widgetText(widget));
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        answer.insert("checkable", button && button->isCheckable());
        answer.insert("checked", button && button->isChecked());
        QJsonArray items;
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                items.append(combo->itemText(i));
            answer.insert("current", combo->currentIndex());
        } else if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            for (const QAction* action : menu->actions())
                items.append(action->text());
        }
        // An empty combo box or menu has no "items" key at all, so a client must not rely on
        // finding an empty list.
        if (!items.isEmpty())
            answer.insert("items", items);
    }
    answer.insert("rightToLeft", found.widget->isRightToLeft());
    answer.insert("found", true);
    return answer;
}

QJsonObject windows()
{
    QJsonArray list;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        QJsonObject entry = rectangle(widget->frameGeometry());
        entry.insert("name", widget->objectName());
        entry.insert("class", widget->metaObject()->className());
        entry.insert("title", widget->windowTitle());
        list.append(entry);
    }
    return {{"windows", list}};
}

// Starts from the top-level widgets, so an object with no widget above it is not reached. tray and
// count both depend on this: a tray icon is found only if it belongs to a widget's tree.
QList<QObject*> everyObject()
{
    QList<QObject*> objects;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        objects.append(widget);
        objects.append(widget->findChildren<QObject*>());
    }
    return objects;
}

// Stops at the first tray icon in the list.
QJsonObject tray()
{
    for (QObject* object : everyObject()) {
        if (auto* icon = qobject_cast<QSystemTrayIcon*>(object)) {
            QJsonObject answer = rectangle(icon->geometry());
            answer.insert("found", true);
            answer.insert("visible", icon->isVisible());
            return answer;
        }
    }
    return {{"found", false}};
}

QJsonObject count(const QString& className)
{
    const QByteArray name = className.toLatin1();
    const QList<QObject*> objects = everyObject();
    const auto n = std::count_if(objects.begin(), objects.end(),
                                 [&](QObject* object) { return object->inherits(name.constData()); });
    return {{"count", static_cast<int>(n)}};
}

// Only the first blank separates, so the argument may hold more: "widget [Save as]" becomes the
// command widget with the argument "[Save as]". A widget or count request without an argument gets
// the same error as an unknown command.
QJsonObject answer(const QString& request)
{
    const int blank = request.indexOf(QLatin1Char(' '));
    const QString command = blank < 0 ? request : request.left(blank);
    const QString argument = blank < 0 ? QString() : request.mid(blank + 1);
    if (command == QLatin1String("ping"))
        return {{"pong", true}};
    if (command == QLatin1String("windows"))
        return windows();
    if (command == QLatin1String("tray"))
        return tray();
    if (command == QLatin1String("widget") && !argument.isEmpty())
        return describe(resolve(argument));
    if (command == QLatin1String("count") && !argument.isEmpty())
        return count(argument);
    return {{"error", QStringLiteral("unknown request")}};
}

void serve(QLocalSocket* socket)
{
    // One signal may bring several lines, and each is answered in turn. An unfinished line stays
    // in the socket's buffer until more data arrives.
    while (socket->canReadLine()) {
        // The extra byte is for the line end: 4096 bytes and a newline still fit, while a longer
        // line comes back cut, without its newline, and ends the connection.
        const QByteArray line = socket->readLine(kMaxRequest + 1);
        if (!line.endsWith('\n')) {
            socket->abort();
            return;
        }
        const QString request = QString::fromUtf8(line).trimmed();
        // Compact JSON contains no raw line breaks, so the newline added here marks the end of the
        // reply.
        socket->write(QJsonDocument(answer(request)).toJson(QJsonDocument::Compact) + '\n');
    }
    // Covers a client that sends on without ever ending its line, which the loop above would not
    // notice.
    if (socket->bytesAvailable() > kMaxRequest)
        socket->abort();
}

// The folder must be ours and closed to everyone else, or another user could reach the probe.
bool isPrivateFolder(const QString& folder)
{
    struct stat status
    {};
    // lstat does not follow a symbolic link, so a link to a folder fails the directory test below.
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    // The mask 0077 covers all rights of group and others: mode 0700 leaves 0 and passes, 0750
    // leaves 0050 and is refused.
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 0077) == 0;
}

} // namespace

// An unset variable returns false without a log line, as that is the normal case; the later
// failures are logged. The server belongs to parent and stops listening when parent is destroyed.
bool Start(QObject* parent)
{
    if (!qEnvironmentVariableIsSet("GEODRIFT_TEST_PROBE"))
        return false;
    const QString name = qEnvironmentVariable("GEODRIFT_TEST_PROBE");
    static const QRegularExpression kPlainName(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The pattern admits no slash, so the socket cannot land outside the folder, and the test for
    // a leading dot also rules out "." and "..".
    if (!kPlainName.match(name).hasMatch() || name.startsWith(QLatin1Char('.')) || !isPrivateFolder(folder)) {
        logLine(QStringLiteral("TestProbe"),
                QStringLiteral("Test probe not started: a plain name in a private runtime folder is needed"),
                Logger::ELogWarning);
        return false;
    }
    const QString path = QDir(folder).filePath(name);
    // A socket file left by a run that crashed would make listen fail, so it is removed first.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(parent);
    // Has to be set before listen, because the access rights are applied when the socket is
    // created.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        logLine(QStringLiteral("TestProbe"),
                QStringLiteral("Test probe not started: ") + server->errorString(), Logger::ELogWarning);
        // Otherwise the useless server would live on as a child of parent.
        delete server;
        return false;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        // Takes every connection that is waiting, since more than one may have queued up by the
        // time the slot runs.
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { serve(socket); });
            // Closed sockets would otherwise stay with the server as its children until it ends.
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    logLine(QStringLiteral("TestProbe"), QStringLiteral("Test probe listening"), Logger::ELogDetail);
    return true;
}

} // namespace TestProbe

#else

namespace TestProbe {

bool Start(QObject*)
{
    return false;
}

} // namespace TestProbe

#endif
