/*
 * Shows one message at a time, with a picture, a title, a description and up to two buttons, and
 * reports the pressed button by a signal. The showMessage() overloads pick the texts by type and
 * pass them to configure(), which stores the map ids on the buttons as properties and connects
 * them. A click runs a button slot, which reads those ids back through answer() and emits the
 * signal. Download progress repeats the path through showDownloading() while the downloading
 * message is current. The highest byte count is shared by the message screens of the process, so
 * two of them show the same progress.
 */
#include "ui/screens/NdsMessageScreen.h"

#include "config/Preferences.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/FormFonts.h"
#include "ui/common/UiUtilities.h"
#include "ui/screens/NdsMapManagementScreen.h"

#include "ui_NdsMessageScreen.h"

#include <Wholechart/Wholechart.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

using Type = NdsMessageScreen::MessageScreenType;

// One message of the catalogue: its texts (context "NdsMessageScreen"; nullptr: no such button)
// and whether its buttons carry the full map it is about.
struct Message
{
    const char* title;
    const char* description;
    const char* primary;
    const char* secondary;
    // Consulted for the messages with fixed texts. The types that look up a map by its id pass
    // that id to configure() directly.
    bool carriesFullMapId;
};

// The first two messages share this text. QT_TRANSLATE_NOOP merely marks it for the translation
// tools; translated() looks it up when the message is shown, and the map's size then replaces %1.
const char* const kLargeDownload = QT_TRANSLATE_NOOP(
    "NdsMessageScreen", "This is a LARGE download (%1) that will reset and update your whole "
                        "map to the latest version, including all latest updates.");
// Serves two messages: one about the connection in general, and one about a full-map download,
// whose buttons carry the map id.
const char* const kConnectionLost =
    QT_TRANSLATE_NOOP("NdsMessageScreen", "You are not connected to the internet. Please ensure you have "
                                          "internet access to resume your download.");
const char* const kUsbStickFull = QT_TRANSLATE_NOOP(
    "NdsMessageScreen", "Not enough space available on the USB stick. Create some free space "
                        "to continue using this application.");

// Types 0 to 13 in their order; the software update (14) has texts of its own.
const std::array<Message, 14> kMessages{{
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Full map reset & update"), kLargeDownload,
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Continue"), QT_TRANSLATE_NOOP("NdsMessageScreen", "Cancel"),
     true},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Full map update required"), kLargeDownload,
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Continue"), nullptr, true},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Full map reset & update"),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "%1\nDownloading - %2%\n%3 of %4"), nullptr,
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Cancel"), true},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Connection lost"), kConnectionLost,
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Retry"), QT_TRANSLATE_NOOP("NdsMessageScreen", "Dismiss"), false},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Connection lost"), kConnectionLost,
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Retry"), QT_TRANSLATE_NOOP("NdsMessageScreen", "Cancel"), true},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "USB stick too small"),
     QT_TRANSLATE_NOOP(
         "NdsMessageScreen",
         "The USB stick does not have enough memory to perform a full map reset.\nPlease insert a "
         "suitable USB stick to your head unit and try again.\n(Update size: %1)"),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Manage maps"), nullptr, true},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "USB stick full"), kUsbStickFull,
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Dismiss"), nullptr, false},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "USB stick full"), kUsbStickFull,
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Dismiss"), nullptr, false},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Head unit full"),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Your navigation system's memory is full. You can make some space "
                                           "by\n removing some of the currently installed maps or updates."),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Manage maps"), nullptr, false},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Stop download?"),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "This download is quite large. Are you sure you want to stop it?"),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Yes"), QT_TRANSLATE_NOOP("NdsMessageScreen", "No"), true},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Discard update?"),
     QT_TRANSLATE_NOOP(
         "NdsMessageScreen",
         "This will discard the map update from your USB stick. You will have to download it again "
         "if you want to install the update later on.\nAre you sure that you want to discard this "
         "map?"),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Yes"), QT_TRANSLATE_NOOP("NdsMessageScreen", "No"), true},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "You have unsaved changes"),
     QT_TRANSLATE_NOOP("NdsMessageScreen",
                       "You have unsaved changes. Closing the settings window will discard the changes."),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Yes, discard"),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "No, go back"), false},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Full map download failed"),
     QT_TRANSLATE_NOOP("NdsMessageScreen",
                       "Something went wrong downloading the full map. Eject and re-insert "
                       "the USB stick and try downloading the full map again."),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "Dismiss"), nullptr, true},
    {QT_TRANSLATE_NOOP("NdsMessageScreen", "Quit application"),
     QT_TRANSLATE_NOOP("NdsMessageScreen",
                       "The USB stick is in use. If you quit, you must connect the USB stick to your vehicle "
                       "again to recover your vehicle's map information. If you click No, you return to the "
                       "application."),
     QT_TRANSLATE_NOOP("NdsMessageScreen", "No"), QT_TRANSLATE_NOOP("NdsMessageScreen", "Yes"), false},
}};

// The picture of every message without a progress value.
const char* const kErrorPicture = ":/MainWindow/ic_error_big.png";
// The placeholder takes the result of progressStep(), so pictures numbered 0 to 18 are needed.
const char* const kProgressPicture = ":/MainWindow/ic_progress_72/ic_progress_%1.png";
// Names of the dynamic properties through which configure() hands the ids to the buttons and
// answer() reads them back.
const char* const kFullMapIdProperty = "FullMapId";
const char* const kMapIdProperty = "MapId";

// The highest byte count shown for the running full-map download, for every message screen: the
// count never goes backwards within one download and restarts with a new one.
qint64 gHighestBytesShown = 0;

QString translated(const char* text)
{
    // A missing text becomes an empty string, which configure() takes to mean that there is no
    // such button.
    return text ? QCoreApplication::translate("NdsMessageScreen", text) : QString();
}

// A whole percentage of the total; 0 without a total, at most 100.
int downloadPercent(qint64 received, qint64 total)
{
    // Avoids a division by zero while the size is unknown.
    if (total <= 0)
        return 0;
    // The division is done in double precision and the fraction cut off: 999 of 1000 bytes gives
    // 99, so rounding does not announce 100 early.
    const int percent = static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100.0);
    // Limits the result when more bytes are reported than the total.
    return std::clamp(percent, 0, 100);
}

bool isOneOf(Type type, std::initializer_list<Type> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

NdsMessageScreen::NdsMessageScreen(ScreenSupervisor* supervisor, QWidget* parent)
    : QWidget(parent), iForm(new Ui::NdsMessageScreen), iStewardManager(supervisor)
{
    // The fonts can be applied only after setupUi() has created the labels and buttons.
    iForm->setupUi(this);
    applyFonts(this, FormFonts::kMessageScreen);
}

NdsMessageScreen::~NdsMessageScreen()
{
    // This frees the form object alone; the widgets it points to are children of this screen and
    // are deleted with it.
    delete iForm;
}

// Turns a percentage into the number of a progress picture, from 0 to 18, rounding down: 5 gives
// 0, 6 gives 1, 50 gives 9, 99 gives 17, and the last picture is reached at 100.
int NdsMessageScreen::progressStep(int percent)
{
    return std::clamp(percent, 0, 100) * 18 / 100;
}

// Shows a message that may concern a full map. Three groups differ: texts completed with data of
// the map, fixed texts that at most carry its id, and the software update with texts of its own.
void NdsMessageScreen::showMessage(MessageScreenType type, const QString& fullMapId)
{
    iCurrentType = type;
    // Gates onDownloadingProgress(): once another message is current, late progress reports no
    // longer overwrite it.
    iDownloadProgressShown = type == FullMapDownloadingScreen;
    const std::shared_ptr<NWholechart::IManager> manager =
        iStewardManager ? iStewardManager->GetFullMapManager() : nullptr;
    switch (type) {
    case FullMapResetScreen:
    case MandatoryFullMapScreen: {
        // The size is part of the text, so a map that the manager does not know leaves the earlier
        // content in place.
        const NWholechart::MapInfo map = NWholechart::MapInfoById(fullMapId, manager);
        if (!map.Valid())
            return;
        // The type's number is the index, so the enumeration and the catalogue must keep the same
        // order; a type inserted in one needs its entry in the other.
        const Message& message = kMessages[type];
        // The first -1 asks for the error picture instead of progress, the last one says that
        // there is no map number.
        configure(translated(message.title),
                  translated(message.description).arg(sizeText(map.sizeInBytes, 2)),
                  translated(message.primary), translated(message.secondary), -1, fullMapId, -1);
        return;
    }
    case FullMapDownloadingScreen: {
        const NWholechart::MapInfo map = NWholechart::MapInfoById(fullMapId, manager);
        // Starts from the progress recorded for the map; later values arrive through
        // onDownloadingProgress().
        if (map.Valid())
            showDownloading(map.name, fullMapId, map.progress, map.sizeInBytes);
        return;
    }
    case UsbStickTooSmallScreen: {
        const NWholechart::MapInfo map = NWholechart::MapInfoById(fullMapId, manager);
        const Message& message = kMessages[type];
        // Unlike the reset messages, this one is shown even for an unknown map, with a size of
        // zero in the text.
        configure(translated(message.title),
                  translated(message.description).arg(sizeText(map.Valid() ? map.sizeInBytes : 0, 2)),
                  translated(message.primary), translated(message.secondary), -1, fullMapId, -1);
        return;
    }
    case DownloadConnectionLostScreen:
    case DownloadUsbStickFullScreen:
    case UsbStickFullScreen:
    case HeadUnitFullScreen:
    case StopDownloadScreen:
    case DiscardUpdateScreen:
    case FullMapDownloadFailedScreen: {
        const Message& message = kMessages[type];
        // The id is dropped for messages that are not about a full map, so their answer carries an
        // empty id.
        configure(translated(message.title), translated(message.description), translated(message.primary),
                  translated(message.secondary), -1, message.carriesFullMapId ? fullMapId : QString(), -1);
        return;
    }
    // Handled apart because its number lies just past the end of kMessages.
    case SoftwareUpdateAvailableScreen:
        showSoftwareUpdate();
        return;
    // These concern no full map and are shown by the overload without an id; here they leave the
    // labels and buttons untouched.
    case ConnectionLostScreen:
    case UnsavedSettingsScreen:
    case QuitApplicationScreen:
        return;
    }
}

// Shows a message that needs no map. It also ends the display of download progress.
void NdsMessageScreen::showMessage(MessageScreenType type)
{
    iCurrentType = type;
    iDownloadProgressShown = false;
    // Other types are refused: they need a map's data or id, or, like the software update, have no
    // catalogue entry. The test also keeps the index below within the array.
    if (!isOneOf(type, {ConnectionLostScreen, UsbStickFullScreen, HeadUnitFullScreen, UnsavedSettingsScreen,
                        QuitApplicationScreen}))
        return;
    const Message& message = kMessages[type];
    configure(translated(message.title), translated(message.description), translated(message.primary),
              translated(message.secondary), -1, QString(), -1);
}

// Fills the downloading message, both when it is first shown and at each progress report. The
// figures come from the highest count so far: if 500 bytes are followed by a report of 300, the
// text stays at 500.
void NdsMessageScreen::showDownloading(const QString& mapName, const QString& fullMapId, qint64 received,
                                       qint64 total)
{
    // The supervisor's flag marks a new download. It is cleared at once, so that one call restarts
    // the count at zero and the calls after it count upwards again.
    if (iStewardManager && iStewardManager->IsNewFullMapDownload()) {
        gHighestBytesShown = 0;
        iStewardManager->SetNewFullMapDownload(false);
    } else {
        gHighestBytesShown = std::max(gHighestBytesShown, received);
    }
    // Uses the shown count and not the received one, so that percentage, text and picture agree.
    // With 500 of 2000 bytes the percentage is 25 and the picture number 4.
    const int percent = downloadPercent(gHighestBytesShown, total);
    const Message& message = kMessages[FullMapDownloadingScreen];
    const QString description =
        translated(message.description)
            .arg(mapName, QString::number(percent), sizeText(gHighestBytesShown, 2), sizeText(total, 2));
    // The empty primary text leaves Cancel as the one visible button.
    configure(translated(message.title), description, QString(), translated(message.secondary), percent,
              fullMapId, -1);
}

// Shows the offer of a newer application. A mandatory update changes the title and the description
// and removes the button that would put it off.
void NdsMessageScreen::showSoftwareUpdate()
{
    const std::shared_ptr<NWholechart::IManager> manager =
        iStewardManager ? iStewardManager->GetFullMapManager() : nullptr;
    const bool mandatory = manager && manager->IsApplicationUpdateMandatory();
    // The shop address has a placeholder for the locale code, which is derived from the preferred
    // language in lower case.
    QString portal = NdsMapManagementScreen::shopBaseUrl().arg(
        mapLocaleCode(Preferences::instance().language().toLower()));
    // In a right-to-left language the address starts on a new line, apart from the text that runs
    // the other way.
    if (ScreenSupervisor::IsRightToLeftLanguage())
        portal.prepend(QLatin1Char('\n'));
    const QString title = mandatory
                              ? QCoreApplication::translate("global", "Mandatory Software Updates available")
                              : QCoreApplication::translate("global", "Software Updates available");
    const QString description =
        mandatory
            ? QCoreApplication::translate(
                  "global", "There are mandatory updates available for your application. In order for the "
                            "application to continue working you must update it by visiting and downloading "
                            "the latest application from the %1 portal.")
            : QCoreApplication::translate(
                  "global", "There are updates available for your application. You can update it by "
                            "visiting and downloading the latest application from the %1 portal.");
    // No id is passed. The button slots list this type among those that may answer without one, so
    // the signal is still sent.
    configure(title, description.arg(portal), QCoreApplication::translate("global", "Download"),
              mandatory ? QString() : QCoreApplication::translate("global", "Later"), -1, QString(), -1);
}

// Every message goes through here. It clears what the previous message left on the buttons, sets
// picture and texts, and sets up each button anew. An empty button text hides that button, a
// progressPercent of -1 means no progress, and an empty fullMapId or a mapId of -1 means no id.
void NdsMessageScreen::configure(const QString& title, const QString& description, const QString& primaryText,
                                 const QString& secondaryText, int progressPercent, const QString& fullMapId,
                                 int mapId)
{
    // The buttons are connected again below. Without this, a click would call its slot once for
    // each message shown so far, and progress reports come through here repeatedly.
    disconnect(iForm->pushButtonPrimary, &QPushButton::clicked, this,
               &NdsMessageScreen::onPrimaryButtonPressed);
    disconnect(iForm->pushButtonSecondary, &QPushButton::clicked, this,
               &NdsMessageScreen::onSecondaryButtonPressed);
    // An invalid QVariant removes a dynamic property. Otherwise a message without ids would be
    // answered with those of the one before.
    for (QPushButton* button : {iForm->pushButtonPrimary, iForm->pushButtonSecondary}) {
        button->setProperty(kFullMapIdProperty, QVariant());
        button->setProperty(kMapIdProperty, QVariant());
    }

    // Zero is a real progress value and gives the first progress picture; -1 alone selects the
    // error picture.
    const QString picture = progressPercent != -1
                                ? QString::fromLatin1(kProgressPicture).arg(progressStep(progressPercent))
                                : QString::fromLatin1(kErrorPicture);
    iForm->frameMessageIcon->start(picture, 1);
    iForm->labelMessageTitle->setText(title);
    iForm->labelMessageDescription->setText(description);
    // Mirrors the order of the two buttons for right-to-left languages.
    iForm->horizontalLayoutButtonsWidget->setLayoutDirection(
        ScreenSupervisor::IsRightToLeftLanguage() ? Qt::RightToLeft : Qt::LeftToRight);

    const auto setUp = [&](QPushButton* button, const QString& text, void (NdsMessageScreen::*slot)()) {
        if (!text.isEmpty()) {
            button->setText(text);
            if (!fullMapId.isEmpty())
                button->setProperty(kFullMapIdProperty, fullMapId);
            // The property is left out rather than set to -1; answer() turns a missing property
            // back into -1.
            if (mapId != -1)
                button->setProperty(kMapIdProperty, mapId);
            connect(button, &QPushButton::clicked, this, slot);
        }
        // The state is set both ways, so a button that the last message hid, or that answer()
        // disabled, can be used again when it has a text.
        button->setVisible(!text.isEmpty());
        button->setEnabled(!text.isEmpty());
    };
    setUp(iForm->pushButtonPrimary, primaryText, &NdsMessageScreen::onPrimaryButtonPressed);
    setUp(iForm->pushButtonSecondary, secondaryText, &NdsMessageScreen::onSecondaryButtonPressed);
}

// The common part of both button slots: it reads the ids from the pressed button, disables the
// buttons if asked to, and returns whether the answer is to be sent. That takes a full-map id, a
// map number or sendWithoutIds.
bool NdsMessageScreen::answer(bool keepEnabled, bool sendWithoutIds, QString& fullMapId, int& mapId)
{
    // Called by a button; a direct call reads the ids as the primary button carries them.
    const QObject* button = sender() ? sender() : iForm->pushButtonPrimary;
    fullMapId = button->property(kFullMapIdProperty).toString();
    const QVariant mapIdValue = button->property(kMapIdProperty);
    // A number stored as a property is returned as it is, zero included; a missing one gives -1.
    mapId = mapIdValue.isValid() ? mapIdValue.toInt() : -1;
    // Both buttons are locked after the first click, so that one message is not answered twice.
    // configure() enables them again with the next message.
    if (!keepEnabled) {
        iForm->pushButtonPrimary->setEnabled(false);
        iForm->pushButtonSecondary->setEnabled(false);
    }
    return !fullMapId.isEmpty() || mapId != -1 || sendWithoutIds;
}

// Reports the primary button together with the current type, so that the receiver knows which
// question was answered.
void NdsMessageScreen::onPrimaryButtonPressed()
{
    QString fullMapId;
    int mapId = -1;
    const bool send =
        answer(iCurrentType == SoftwareUpdateAvailableScreen,
               isOneOf(iCurrentType, {UnsavedSettingsScreen, ConnectionLostScreen, UsbStickFullScreen,
                                      DownloadUsbStickFullScreen, HeadUnitFullScreen, QuitApplicationScreen,
                                      SoftwareUpdateAvailableScreen}),
               fullMapId, mapId);
    if (send)
        emit sendMessageScreenPrimaryButton(iCurrentType, fullMapId, mapId);
}

// Works like the primary slot, but disables the buttons for each type, the software update
// included. Its list is shorter because the messages about a full stick or head unit have no
// secondary button.
void NdsMessageScreen::onSecondaryButtonPressed()
{
    QString fullMapId;
    int mapId = -1;
    const bool send = answer(false,
                             isOneOf(iCurrentType, {UnsavedSettingsScreen, QuitApplicationScreen,
                                                    ConnectionLostScreen, SoftwareUpdateAvailableScreen}),
                             fullMapId, mapId);
    if (send)
        emit sendMessageScreenSecondaryButton(iCurrentType, fullMapId, mapId);
}

// Receives progress reports and redraws the message while it is the downloading one. Reports for a
// map that the manager does not know are ignored.
void NdsMessageScreen::onDownloadingProgress(QString fullMapId, qint64 bytesReceived, qint64 bytesTotal)
{
    if (!iStewardManager || !iDownloadProgressShown)
        return;
    const NWholechart::MapInfo map =
        NWholechart::MapInfoById(fullMapId, iStewardManager->GetFullMapManager());
    // The name comes from the manager, but both byte counts come from the report, so the total can
    // differ from the size stored with the map.
    if (map.Valid())
        showDownloading(map.name, fullMapId, bytesReceived, bytesTotal);
}

void NdsMessageScreen::changeEvent(QEvent* event)
{
    // Events go to the base class unchanged. Texts are translated when a message is shown, so a
    // language change appears with the next message.
    QWidget::changeEvent(event);
}
