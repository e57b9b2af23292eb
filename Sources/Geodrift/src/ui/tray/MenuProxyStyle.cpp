/*
 * Paints a menu entry in two passes: the base style draws it with its text removed, then the text
 * is painted on top at a fixed inset. The size calculation reserves the same inset on both sides,
 * so drawing and measuring must change together.
 */
#include "ui/tray/MenuProxyStyle.h"

#include "supervisor/ScreenSupervisor.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kTextInset = 30;

// A new style of the application style's kind, for the proxy to own.
QStyle* ownBaseStyle()
{
    // The factory answers null for a name it does not know, so Fusion, which is built into Qt
    // Widgets, stands in.
    QStyle* base = QStyleFactory::create(QApplication::style()->objectName());
    return base ? base : QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

MenuProxyStyle::MenuProxyStyle() : QProxyStyle(ownBaseStyle()) {}

void MenuProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The option is const and may be reused by the caller, so the text is cleared in a copy;
    // otherwise it would appear twice.
    QStyleOptionMenuItem withoutText(*item);
    withoutText.text.clear();
    QProxyStyle::drawControl(element, &withoutText, painter, widget);
    if (item->text.isEmpty())
        return;
    const Qt::Alignment side = ScreenSupervisor::IsRightToLeftLanguage() ? Qt::AlignRight : Qt::AlignLeft;
    // In an entry 24 pixels high the rectangle's height becomes -36, but its centre stays at 12,
    // so vertical centring still holds; TextDontClip keeps the text visible.
    const QRect textRect = item->rect.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset);
    const bool selected = item->state & State_Selected;
    painter->save();
    // The option's palette is already in the entry's colour group (disabled entries grey).
    painter->setPen(item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textRect,
                      static_cast<int>(side | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip),
                      item->text);
    painter->restore();
}

QSize MenuProxyStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Text 100 pixels wide asks for at least 160; a wider base result stays.
    if (type == CT_MenuItem && item && !item->text.isEmpty())
        result.setWidth(
            qMax(result.width(), item->fontMetrics.horizontalAdvance(item->text) + 2 * kTextInset));
    return result;
}
