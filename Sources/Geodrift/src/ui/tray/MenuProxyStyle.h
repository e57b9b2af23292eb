#pragma once

#include <QProxyStyle>

// The tray menu's style: draws each entry's text 30 pixels inside the entry, aligned right in a
// right-to-left user-interface language ("he_il", "ar_sa") and left otherwise; everything else is
// the application style's.
//
// It forwards to a style of its own of the application style's kind: a QProxyStyle takes
// ownership of the style it is given, so handing it QApplication::style() would free the
// application's style with the menu style.
//
// Threads: GUI thread only.
class MenuProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    MenuProxyStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    // Entries are wide enough for their text with the inset on both sides.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};
