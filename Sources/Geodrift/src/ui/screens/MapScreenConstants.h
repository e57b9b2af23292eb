#pragma once

// The map management screen's fixed texts: style sheet files, pictures and the style templates
// its parts fill in ("%1" as each comment says). The web-shop and support pages are
// NdsMapManagementScreen::shopBaseUrl and supportUrl (their host is a build setting).
namespace MapScreen {

constexpr const char* kScreenStyleSheet = ":/Styles/NdsMapManagementScreen.qss";
constexpr const char* kMessageRowStyleSheet = ":/Styles/TableViewMessageRow.qss";
constexpr const char* kTitleRowStyleSheet = ":/Styles/TableViewTitleRow.qss";

// The message row's picture; %1 = the picture.
constexpr const char* kMessageRowIcon = ":/MainWindow/ic_error_big.png";
constexpr const char* kMessageRowIconStyle =
    "background: url(%1);background-repeat: no-repeat;background-position: center;";

// The notification banner; %1 = the colour, resp. the picture.
constexpr const char* kBannerColourDownloading = "rgba(195, 0, 47, 15%)";
constexpr const char* kBannerColourPending = "rgba(255, 113, 16, 15%)";
constexpr const char* kBannerBackgroundStyle = "QWidget#widgetNotificationBannerBackground\n{\n"
                                               "    background-color: %1;\n}";
constexpr const char* kBannerIconDownloading = ":/MainWindow/notification-downloading.png";
constexpr const char* kBannerIconPending = ":/MainWindow/notification-pending.png";
constexpr const char* kBannerIconStyle =
    "QFrame#frameNotificationIcon\n{\n    background: url(%1);"
    "    background-repeat: no-repeat;\n    background-position: center;\n}";

// The free-space bars; %1 = the colour, %2 = the size text.
constexpr const char* kBarChunkStyle = "::chunk{ background: %1; }";
constexpr const char* kFreeSpaceMarkup = "<font color=\"%1\" valign=\"center\">%2</font>";

// Waits of the screen.
constexpr int kStickBarDelayMs = 100;

} // namespace MapScreen
