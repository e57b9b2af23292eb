/*
 * Runs the tray pop-up: a status line, a content area and up to two links, chosen by the
 * application state. statusLineOf() and contentOf() turn the state into plain data, which
 * updateStatusLine() and updateContent() put into the widgets. setState() merely stores the state,
 * so placeNearTrayIcon() has to follow it, and the caller then shows the pop-up. Once shown, a
 * leave timer leads to a fade timer that lowers the opacity until the pop-up hides; the pointer
 * entering stops both. Clicks leave as signals, supervisor calls or a web page.
 */
#include "ui/popup/NdsPopupDialog.h"

#include "config/ApplicationConfig.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/DesktopPlatform.h"
#include "ui/common/FormFonts.h"
#include "ui/common/UiUtilities.h"
#include "ui/common/WebPages.h"
#include "ui/popup/PopupPlacement.h"

#include "ui_NdsPopupDialog.h"

#include <Lodestar/InstalledPackageWithState.h>
#include <Wholechart/Wholechart.h>

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

using State = ApplicationState;

const char* const kStyleSheet = ":/Styles/NdsPopupDialog.qss";
// Dynamic property that carries a link's id on its button; both buttons share one slot, which
// reads the id back from here.
const char* const kLinkIdProperty = "LinkId";
const char* const kHoverColour = "QFrame#frameHoverArea:hover\n    {\n      background: #f2f2f2;\n    }";
// Set explicitly in states without a click action, so that the colour of an earlier state does not
// remain.
const char* const kNoHoverColour =
    "QFrame#frameHoverArea:hover\n    {\n      background: transparent;\n    }";
const char* const kChevron = "background-image:url(:/Popup/chevron-forward.png);background-repeat:no-repeat;"
                             "background-position:center;margin-top:10px;";
const char* const kChevronRightToLeft =
    "background-image:url(:/Popup/chevron-forward-right.png);"
    "background-repeat:no-repeat;background-position:center;margin-top:10px;";
// These have to equal the contexts in the QT_TRANSLATE_NOOP calls below, because the texts are
// looked up at run time by context and source.
const char* const kContext = "NdsPopupDialog";
const char* const kGlobal = "global";

const char* const kSpinner = ":/Popup/ic_spinner_%1.png";
const char* const kErrorBig = ":/Popup/ic_error_big.png";
// Both spinner series use this count, so each needs pictures numbered 1 to 18.
constexpr unsigned int kSpinnerFrames = 18;

// Fonts, set at every refresh of the status line.
const FormFonts::Rules kFonts = {
    {"labelStatusTitle", MontserratSemiBoldBold, 13},
    {"labelTitle", MontserratSemiBoldBold, 13},
    {"labelBigNumber", MontserratSemiBoldBold, 50},
    {"pushButtonLink1", ArialBold, 12},
    {"pushButtonLink2", ArialBold, 12},
    {"labelContent", ArialRegular, 12},
    {"labelStatus", ArialRegular, 12},
};

// The icon is a picture path, or a pattern with "%1" when frames is above 1. The text is the
// untranslated source, looked up when the line is filled.
struct StatusLine
{
    const char* icon;
    unsigned int frames;
    const char* text;
};

// States without a case of their own, such as a lost internet connection or a full stick, read
// "Connected": the line tells about the stick, and the content area explains the problem.
StatusLine statusLineOf(State state)
{
    switch (state) {
    case State::NoDeviceConnected:
        return {":/Popup/ic_notconnected.png", 1, QT_TRANSLATE_NOOP("NdsPopupDialog", "Not connected")};
    case State::CheckingUsb:
        return {":/Popup/ic_spinner_1414/ic_spinner_%1.png", kSpinnerFrames,
                QT_TRANSLATE_NOOP("NdsPopupDialog", "Connected")};
    case State::NoMetaData:
        return {":/Popup/ic_connected.png", 1, QT_TRANSLATE_NOOP("NdsPopupDialog", "Not ready")};
    case State::ErrorUsbCorrupt:
    case State::ErrorUsbRemoved:
        return {":/Popup/ic_device_notification.png", 1, QT_TRANSLATE_NOOP("NdsPopupDialog", "Error")};
    default:
        return {":/Popup/ic_connected.png", 1, QT_TRANSLATE_NOOP("NdsPopupDialog", "Connected")};
    }
}

// A text of the pop-up with the context it is translated in; a null text is not shown.
struct Text
{
    const char* context = nullptr;
    const char* source = nullptr;

    // Looks the text up at the moment of the call, so the same source follows a language change.
    QString translated() const { return QCoreApplication::translate(context, source); }
};

// With a null text source the button and its chevron are hidden, and the id is not used.
struct Link
{
    Text text;
    int id = 0;
};

// What a click on the hover area leads to; updateContent() connects the matching slot.
enum class Click
{
    None,
    MainWindow,
    Wholechart,
    NewUpdate,
};

// What the content area shows in one state. Where a state's text depends on more than the state
// (the retry link of a full stick, the second link of a tool update), the refresh decides.
struct Content
{
    const char* icon = nullptr; // null: no picture
    unsigned int frames = 1;
    Text title;
    bool bigNumber = false;
    Text text;
    Link link1;
    Link link2;
    Click click = Click::None;
};

// The argument has to be wrapped in QT_TRANSLATE_NOOP at the call, since the translation tools
// collect marked literals and cannot follow a variable.
Text popupText(const char* source)
{
    return {kContext, source};
}

Text globalText(const char* source)
{
    return {kGlobal, source};
}

// Depends on the state alone and touches no widget. The switch has no default, so a state without
// a case would come back as an empty Content: no picture, texts, links or click action.
Content contentOf(State state)
{
    const Link seeHelp{popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "See help")),
                       NdsPopupDialog::LinkSupport};
    const Link manageMaps{popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Manage maps")),
                          NdsPopupDialog::LinkManageMaps};
    const Link retry{popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Retry")), NdsPopupDialog::LinkRetry};
    const Text fullMapInProgress =
        popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Full map download in progress"));

    Content c;
    switch (state) {
    case State::NoDeviceConnected:
        c.icon = ":/Popup/ic_connect_usb.png";
        // updateContent() puts the product name in place of "%1".
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog", "Connect a USB stick to your computer to use the %1. It must contain "
                              "the update information from your vehicle."));
        break;
    case State::CheckingUsb:
        // No picture here: the spinner of this state runs in the status line.
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog",
            "Checking your USB stick. Please wait. Please do not disconnect your USB stick."));
        break;
    case State::NoMetaData:
        c.icon = ":/Popup/ic_connect_headunit.png";
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog", "Connect your USB stick to your vehicle to load update information."));
        c.link1 = seeHelp;
        break;
    case State::ErrorApplicationConfigCorrupt:
        c.icon = kErrorBig;
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog",
            "Something is wrong with the configuration file on your computer. REINSTALL TOOL?"));
        c.link1 = seeHelp;
        break;
    case State::ErrorUsbCorrupt:
        c.icon = kErrorBig;
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog",
            "Something has gone wrong. Please connect the USB stick to your vehicle again."));
        c.link1 = seeHelp;
        break;
    case State::ErrorConnectionLost:
        c.icon = kErrorBig;
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog", "We cannot check for updates without an internet connection. Please "
                              "check if your computer is connected to the internet."));
        c.link1 = retry;
        break;
    case State::ErrorUsbFull:
        c.icon = kErrorBig;
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog", "Not enough space available on the USB stick. Create some free space "
                              "to continue using this application."));
        c.link1 = retry; // "Dismiss" once the device check is complete
        break;
    case State::ErrorUsbRemoved:
        c.icon = kErrorBig;
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog", "The USB stick has been removed while the system was still accessing "
                              "it. This may have resulted in corrupted data."));
        c.link1 = seeHelp;
        c.link2 = {popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "I understand")),
                   NdsPopupDialog::LinkUnderstood};
        break;
    case State::CheckingForChartfixes:
        c.icon = kSpinner;
        c.frames = kSpinnerFrames;
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog",
            "Checking for available map updates. Please do not disconnect your USB stick."));
        break;
    case State::NoMapsInstalled:
        c.title = popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "No maps installed"));
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog", "There are no maps installed on your vehicle's navigation system. "
                              "Click on the link below to get maps."));
        c.link1 = manageMaps;
        break;
    case State::WholechartRequired:
        c.icon = ":/Popup/ic_full_update_required.png";
        c.title = popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Full map update required"));
        c.link1 = {popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Update full map")),
                   NdsPopupDialog::LinkUpdateFullMap};
        c.click = Click::Wholechart;
        break;
    case State::ChartfixesAvailable:
        c.title = popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Updates available:"));
        // The number comes from offeredCount() at refresh time, as it is not known from the state.
        c.bigNumber = true;
        c.link1 = manageMaps;
        c.click = Click::MainWindow;
        break;
    case State::PendingUpdates:
        c.title = popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Updates ready"));
        c.text = popupText(QT_TRANSLATE_NOOP(
            "NdsPopupDialog", "This USB stick already contains map updates. Please connect it to "
                              "your vehicle to transfer the map updates to your navigation system."));
        c.link1 = manageMaps;
        break;
    case State::DeviceIsUpToDate:
        c.icon = ":/Popup/ic_up_to_date.png";
        c.title = popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Your navigation system is up to date"));
        c.link1 = manageMaps;
        c.click = Click::Wholechart;
        break;
    // A stopped download looks the same as a running one, but its "Manage maps" link opens the
    // main window instead of the full map screen; see onLinkButtonClicked().
    case State::FullMapDownloading:
    case State::FullMapDownloadStopped:
        c.icon = kSpinner;
        c.frames = kSpinnerFrames;
        c.title = fullMapInProgress;
        c.link1 = manageMaps;
        c.click = Click::Wholechart;
        break;
    case State::ToolUpdateAvailable:
        c.icon = kErrorBig;
        // updateContent() replaces "%1" in this title; a translation has to keep the placeholder.
        c.title = globalText(QT_TRANSLATE_NOOP("global", "Get the latest Version of the %1 Application"));
        c.text = globalText(""); // shown, empty
        c.link1 = {globalText(QT_TRANSLATE_NOOP("global", "Tool Update")), NdsPopupDialog::LinkToolUpdate};
        c.link2 = manageMaps; // only when the new version is not mandatory
        c.click = Click::NewUpdate;
        break;
    }
    return c;
}

} // namespace

// The supervisor is not owned and may be null: the methods that use it test it first.
NdsPopupDialog::NdsPopupDialog(ScreenSupervisor* supervisor, QWidget* parent)
    : QDialog(parent), iForm(new Ui::NdsPopupDialog), iStewardManager(supervisor)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
    iForm->setupUi(this);
}

NdsPopupDialog::~NdsPopupDialog()
{
    // Frees just the struct of widget pointers; the widgets are children of the dialog and go with
    // it.
    delete iForm;
}

// Leaves the widgets as they are. The new state shows at the next placeNearTrayIcon() or language
// change.
void NdsPopupDialog::setState(ApplicationState state)
{
    if (state != iState)
        iState = state;
}

// Refills, sizes and positions the pop-up while it is hidden, and leaves it hidden; the caller
// shows it. The order matters: texts and fonts decide the size, and the size decides the position.
void NdsPopupDialog::placeNearTrayIcon(const QRect& trayIconGeometry)
{
    // Goes through the override below, so a pending leave or a running fade ends here too.
    setVisible(false);
    updateStatusLine();
    updateContent();
    adjustSize();
    updateGeometry();

    IDesktopPlatform::TaskbarEdge edge = IDesktopPlatform::TaskbarEdge::None;
    const QRect taskbar = desktopPlatform().TaskbarPlacement(trayIconGeometry, edge);
    const QRect window = frameGeometry();
    const QRect client = geometry();
    // What the window manager's frame adds in total: a border of 1 pixel on all sides gives 2 by
    // 2, no frame gives 0 by 0.
    const QSize frame(window.width() - client.width(), window.height() - client.height());

    const QScreen* screen = QGuiApplication::screenAt(trayIconGeometry.topRight());
    // An icon rectangle off all screens falls back to the primary screen; with no screen at all, a
    // null rectangle is passed on.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    setGeometry(popupGeometry(client, trayIconGeometry, taskbar, edge, frame, available));
}

void NdsPopupDialog::reloadStyleSheet()
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

// show() and hide() both end in this virtual method, so the timers follow the visibility whichever
// way it is changed.
void NdsPopupDialog::setVisible(bool visible)
{
    if (visible) {
        // An earlier fade ends with the opacity near 0.1, so without this the pop-up would come
        // back almost invisible.
        setWindowOpacity(1.0);
        if (iFadeTimer)
            iFadeTimer->stop();
        // Starts the countdown at once, so a pop-up the pointer does not enter goes away by
        // itself.
        startLeaveTimer();
    } else {
        stopTimers();
    }
    // The base class, not show() or hide(): those come back here.
    QDialog::setVisible(visible);
}

// The timers are created on first use, hence the null tests. iResumeFullMapTimer is left alone, so
// a resume that is waiting still opens the full map screen after the pop-up has hidden.
void NdsPopupDialog::stopTimers()
{
    if (iLeaveTimer)
        iLeaveTimer->stop();
    if (iFadeTimer)
        iFadeTimer->stop();
}

void NdsPopupDialog::startLeaveTimer()
{
    // No countdown while the pointer is over the pop-up; leaveEvent() starts it later.
    if (iHovered)
        return;
    // Created and connected once, then reused; a second connection would run the slot twice per
    // timeout.
    if (!iLeaveTimer) {
        iLeaveTimer = new QTimer(this);
        iLeaveTimer->setObjectName(QStringLiteral("leaveTimer"));
        iLeaveTimer->setSingleShot(true);
        connect(iLeaveTimer, &QTimer::timeout, this, &NdsPopupDialog::onLeaveTimeout);
    }
    // Starting a timer that already runs begins the full delay again.
    iLeaveTimer->start(kLeaveMs);
}

void NdsPopupDialog::onLeaveTimeout()
{
    startFadeOut();
}

// Unlike the leave timer this one repeats, and each timeout takes one step of the fade.
void NdsPopupDialog::startFadeOut()
{
    if (!iFadeTimer) {
        iFadeTimer = new QTimer(this);
        iFadeTimer->setObjectName(QStringLiteral("fadeTimer"));
        connect(iFadeTimer, &QTimer::timeout, this, &NdsPopupDialog::onFadeTimeout);
    }
    iFadeTimer->start(kFadeStepMs);
}

void NdsPopupDialog::onFadeTimeout()
{
    const qreal opacity = windowOpacity() - 0.1;
    // From 1.0 in steps of 0.1, the tenth tick comes out near 0 and hides the pop-up. Comparing
    // with 0.01 instead of 0 allows for rounding in the repeated subtraction.
    if (opacity < 0.01) {
        if (iFadeTimer)
            iFadeTimer->stop();
        hide();
        return;
    }
    setWindowOpacity(opacity);
}

// Cancels the countdown or fade and restores full opacity, so a half-faded pop-up becomes readable
// again under the pointer.
void NdsPopupDialog::enterEvent(QEvent* event)
{
    stopTimers();
    setWindowOpacity(1.0);
    // Also keeps setVisible(true) from starting the countdown while the pointer is inside.
    iHovered = true;
    desktopPlatform().SetTopMost(this);
    QDialog::enterEvent(event);
}

void NdsPopupDialog::leaveEvent(QEvent* event)
{
    desktopPlatform().ClearTopMost(this);
    // Has to be cleared before startLeaveTimer(), which returns at once while it is set.
    iHovered = false;
    startLeaveTimer();
    QDialog::leaveEvent(event);
}

void NdsPopupDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Where the release lands within the pop-up, not on the screen: a window manager that frames
    // the pop-up can leave its reported screen place behind where it is shown.
    if (event->button() == Qt::LeftButton) {
        const QWidget* area = iForm->frameHoverArea;
        // mapFrom() turns the pop-up's coordinates into the area's own, where rect() starts at
        // 0,0. With the area at 10,60, a release at 15,70 becomes 5,10. What the signal leads to
        // depends on the slot updateContent() connected.
        if (area->rect().contains(area->mapFrom(this, event->pos())))
            emit hoverAreaClicked();
    }
    QDialog::mouseReleaseEvent(event);
}

void NdsPopupDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The texts are set in code, so they have to be filled in again. Translations differ in
    // length, hence the new size; the place near the tray icon is not worked out again here.
    if (event->type() == QEvent::LanguageChange) {
        updateStatusLine();
        updateContent();
        adjustSize();
        updateGeometry();
    }
}

void NdsPopupDialog::onOpenMainWindow()
{
    emit showMainWindow();
}

void NdsPopupDialog::onOpenNewUpdateWindow()
{
    emit showNewUpdateWindow();
}

// Reached from a click on the hover area and from the timer that retry() starts.
void NdsPopupDialog::onUpdateMap()
{
    emit showWholechart();
}

void NdsPopupDialog::onLinkButtonClicked()
{
    // sender() is set while a signal's slot runs; in a direct call it is null and the id becomes
    // 0. A button without the property also reads as 0.
    const QObject* button = sender();
    const int id = button ? button->property(kLinkIdProperty).toInt() : 0;
    switch (id) {
    case LinkSupport:
        QDesktopServices::openUrl(QUrl(WebPages::supportPage(WebPages::linkLanguage())));
        break;
    case LinkManageMaps:
        // The full map screen opens just for a running download; a stopped one goes to the main
        // window like the other states.
        if (iState == State::FullMapDownloading)
            emit showWholechart();
        else
            emit showMainWindow();
        break;
    case LinkUpdateFullMap:
        emit showWholechart();
        break;
    // Also handles "Dismiss", which changes the wording of this link but keeps its id.
    case LinkRetry:
        retry();
        break;
    case LinkUnderstood:
        if (iStewardManager)
            iStewardManager->onUserSetIdle();
        break;
    case LinkToolUpdate:
        emit showNewUpdateWindow();
        break;
    default:
        break;
    }
}

// Three outcomes: an unfinished device check is run again and the pop-up opens no window;
// otherwise the main window opens, followed either by an ordinary retry or, during a full map
// download, by resuming that download.
void NdsPopupDialog::retry()
{
    if (!iStewardManager)
        return;
    if (!iStewardManager->IsDeviceCheckComplete()) {
        iStewardManager->onUserRetryDeviceChecking();
        return;
    }
    emit showMainWindow();
    if (!iStewardManager->IsFullMapDownloading()) {
        iStewardManager->onUserRetry();
        return;
    }
    iStewardManager->ResumeFullMapDownloadAfterLostConnection();
    // The full map screen is asked for after a delay, once the download has been told to resume.
    // Another click during the wait starts the delay again.
    if (!iResumeFullMapTimer) {
        iResumeFullMapTimer = new QTimer(this);
        iResumeFullMapTimer->setObjectName(QStringLiteral("resumeFullMapTimer"));
        iResumeFullMapTimer->setSingleShot(true);
        connect(iResumeFullMapTimer, &QTimer::timeout, this, &NdsPopupDialog::onUpdateMap);
    }
    iResumeFullMapTimer->start(kResumeFullMapMs);
}

void NdsPopupDialog::updateStatusLine()
{
    const StatusLine status = statusLineOf(iState);
    // Refreshing with the same spinner continues at its current picture, so repeated refreshes do
    // not make it jump back.
    iForm->frameStatusIcon->start(QLatin1String(status.icon), status.frames);
    iForm->RTLwidget->setLayoutDirection(ScreenSupervisor::IsRightToLeftLanguage() ? Qt::RightToLeft
                                                                                   : Qt::LeftToRight);
    iForm->labelStatusTitle->setText(tr("USB stick"));
    iForm->labelStatus->setText(QCoreApplication::translate(kContext, status.text));
    // The rules search the whole pop-up, so this also sets the fonts of the content area and
    // links; updateContent() sets none itself.
    applyFonts(this, kFonts);
}

// Rebuilds the content area from the state: cuts the old connections, adapts the Content where
// more than the state counts, then fills or hides each widget.
void NdsPopupDialog::updateContent()
{
    // The connections are made anew on each refresh. Without cutting the old ones, a second
    // refresh would make one click act twice, and a change of state would leave the former action
    // connected.
    disconnect(this, &NdsPopupDialog::hoverAreaClicked, this, &NdsPopupDialog::onOpenMainWindow);
    disconnect(this, &NdsPopupDialog::hoverAreaClicked, this, &NdsPopupDialog::onUpdateMap);
    disconnect(this, &NdsPopupDialog::hoverAreaClicked, this, &NdsPopupDialog::onOpenNewUpdateWindow);
    for (QPushButton* button : {iForm->pushButtonLink1, iForm->pushButtonLink2})
        disconnect(button, &QPushButton::clicked, this, &NdsPopupDialog::onLinkButtonClicked);

    const bool rightToLeft = ScreenSupervisor::IsRightToLeftLanguage();
    const QString chevron = QLatin1String(rightToLeft ? kChevronRightToLeft : kChevron);
    for (QWidget* row : {iForm->ChevronRTL, iForm->ChevronRTL2})
        row->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    for (QFrame* frame : {iForm->frameLinkIcon1, iForm->frameLinkIcon2})
        frame->setStyleSheet(chevron);

    Content content = contentOf(iState);
    if (iState == State::ErrorUsbFull && iStewardManager && iStewardManager->IsDeviceCheckComplete())
        content.link1.text = popupText(QT_TRANSLATE_NOOP("NdsPopupDialog", "Dismiss"));
    // An empty Link hides the second link, so a mandatory update offers no way round to the maps.
    if (iState == State::ToolUpdateAvailable && isApplicationUpdateMandatory())
        content.link2 = Link();

    // start() also makes the frame visible again, undoing the hide() of an earlier state.
    if (content.icon) {
        iForm->frameContentIcon->start(QLatin1String(content.icon), content.frames);
    } else {
        // Stopping first keeps a hidden spinner from rewriting its style sheet at each tick.
        iForm->frameContentIcon->stop();
        iForm->frameContentIcon->hide();
    }

    iForm->labelBigNumber->setVisible(content.bigNumber);
    if (content.bigNumber)
        iForm->labelBigNumber->setText(QString::number(offeredCount()));

    iForm->labelTitle->setVisible(content.title.source != nullptr);
    if (content.title.source) {
        QString title = content.title.translated();
        // The placeholder is filled just for the state whose title has one, as arg() warns about a
        // text without it.
        if (iState == State::ToolUpdateAvailable)
            title = title.arg(QStringLiteral("Geodrift"));
        iForm->labelTitle->setText(title);
    }

    iForm->labelContent->setVisible(content.text.source != nullptr);
    if (content.text.source) {
        QString text = content.text.translated();
        if (iState == State::NoDeviceConnected)
            text = text.arg(ApplicationConfig::instance().productName());
        iForm->labelContent->setText(text);
    }

    // Fills one link row or hides it. Button and chevron frame change together, so no arrow is
    // left beside a missing link.
    const auto showLink = [this](QPushButton* button, QFrame* chevronFrame, const Link& link) {
        // Clears the former id first, so a hidden button does not keep the link of an earlier
        // state.
        button->setProperty(kLinkIdProperty, QVariant());
        const bool shown = link.text.source != nullptr;
        if (shown) {
            button->setText(link.text.translated());
            button->setProperty(kLinkIdProperty, link.id);
            // Adds a single connection, because the previous one was cut at the top of
            // updateContent().
            connect(button, &QPushButton::clicked, this, &NdsPopupDialog::onLinkButtonClicked);
        }
        button->setVisible(shown);
        chevronFrame->setVisible(shown);
    };
    showLink(iForm->pushButtonLink1, iForm->frameLinkIcon1, content.link1);
    showLink(iForm->pushButtonLink2, iForm->frameLinkIcon2, content.link2);

    switch (content.click) {
    case Click::MainWindow:
        connect(this, &NdsPopupDialog::hoverAreaClicked, this, &NdsPopupDialog::onOpenMainWindow);
        break;
    case Click::Wholechart:
        connect(this, &NdsPopupDialog::hoverAreaClicked, this, &NdsPopupDialog::onUpdateMap);
        break;
    case Click::NewUpdate:
        connect(this, &NdsPopupDialog::hoverAreaClicked, this, &NdsPopupDialog::onOpenNewUpdateWindow);
        break;
    case Click::None:
        break;
    }
    // The highlight has to agree with the switch above, so the area reacts to the pointer exactly
    // when a click does something.
    iForm->frameHoverArea->setStyleSheet(
        QLatin1String(content.click == Click::None ? kNoHoverColour : kHoverColour));
}

// The big number of the "Updates available:" content. It is 0 without a supervisor.
int NdsPopupDialog::offeredCount() const
{
    if (!iStewardManager)
        return 0;
    const std::shared_ptr<NWholechart::IManager> manager = iStewardManager->GetFullMapManager();
    // In full-map-only operation the available full maps are counted and the packages are not
    // looked at.
    if (manager && manager->IsFullMapOnly())
        return NWholechart::MapsByState(NWholechart::MapInfo::MapAvailable, manager).size();
    int count = 0;
    for (const ScreenSupervisor::PackagePtr& package : iStewardManager->GetDownloadedPackagesWithState()) {
        // The null test has to stay first, as the other tests use the package. Of five entries,
        // with one null, one for all regions and one not meant for the list, two count if both are
        // of the navigation type.
        if (package && !package->isAllRegions() && iStewardManager->IsNavigationType(package) &&
            package->showInAvailableUpdatesList())
            ++count;
    }
    return count;
}

bool NdsPopupDialog::isApplicationUpdateMandatory() const
{
    const std::shared_ptr<NWholechart::IManager> manager =
        iStewardManager ? iStewardManager->GetFullMapManager() : nullptr;
    // Without a supervisor or manager the update counts as optional, so the "Manage maps" link
    // stays.
    return manager && manager->IsApplicationUpdateMandatory();
}
