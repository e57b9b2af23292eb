/*
 * Paints icons, logos and button pictures with QPainter and writes them to disk together with a
 * list of their names. Small helpers each draw one symbol in grid units, icon() scales the grid to
 * the wanted pixels, and PaintAll combines the symbols and passes the results to save. Each save
 * adds a name that writeCollection later puts into images.qrc, so the list has to be written last.
 * A failed write is remembered in iOk and does not stop the remaining pictures. The helpers leave
 * their pen and brush set, so code that draws after one must choose its own.
 */
#include "ResourceImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Pictures are designed on a 48 × 48 grid and scaled to their size.
constexpr qreal kGrid = 48.0;
// Shared by the progress ring and the spinner. The spinner turns by a literal 20 degrees a frame,
// and 18 × 20 = 360 closes its circle, so the two numbers must change together.
constexpr int kFrames = 18;

const QColor kBlue(0x1e, 0x6b, 0xb8);
const QColor kBlueDark(0x12, 0x3f, 0x73);
const QColor kBlueLight(0x3a, 0x8d, 0xde);
const QColor kTeal(0x17, 0xa5, 0x9a);
const QColor kGreen(0x2e, 0x9e, 0x5b);
const QColor kOrange(0xf0, 0x9a, 0x1a);
const QColor kRed(0xd6, 0x45, 0x45);
const QColor kGrey(0x8a, 0x94, 0xa3);
const QColor kTrack(0xd9, 0xde, 0xe5);
const QColor kWhite(Qt::white);

using Drawing = std::function<void(QPainter&)>;

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without the fill, the parts no shape covers would
    // show noise.
    image.fill(Qt::transparent);
    return image;
}

// A square picture of size pixels, drawn on the 48 grid.
QImage icon(int size, const Drawing& draw)
{
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the drawing works in grid units. At 72 pixels the factor is 1.5, so a 2.6 wide
    // pen becomes 3.9 pixels; at 16 pixels it is a third. kGrid is a floating-point number, which
    // keeps the division from truncating.
    painter.scale(size / kGrid, size / kGrid);
    draw(painter);
    return image;
}

QPen roundPen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void disc(QPainter& p, QPointF centre, qreal radius, const QColor& color)
{
    // Without a pen the radius is the true edge; an outline would add half its width.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
}

void check(QPainter& p, QPointF centre, qreal scale, const QColor& color)
{
    p.setPen(roundPen(color, 2.6 * scale));
    p.setBrush(Qt::NoBrush);
    // Offsets from the centre, with y growing downwards, so the middle point is the low elbow of
    // the tick. Offsets and pen width grow by the same scale, which keeps the proportions: at 2.2
    // the tick runs from 11 left of the centre to 12.1 right of it.
    const QPointF points[] = {centre + QPointF(-5, 0.5) * scale, centre + QPointF(-1.5, 4) * scale,
                              centre + QPointF(5.5, -4) * scale};
    p.drawPolyline(points, 3);
}

void exclamation(QPainter& p, QPointF centre, qreal scale, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // At scale 1 the bar covers -6.5 to 2 and the dot below 3.6 to 6.8, leaving a gap of 1.6. The
    // symbol reaches slightly further down than up.
    p.drawRoundedRect(QRectF(centre.x() - 1.4 * scale, centre.y() - 6.5 * scale, 2.8 * scale, 8.5 * scale),
                      1.4 * scale, 1.4 * scale);
    p.drawEllipse(centre + QPointF(0, 5.2) * scale, 1.6 * scale, 1.6 * scale);
}

void plus(QPainter& p, QPointF centre, qreal scale, const QColor& color)
{
    p.setPen(roundPen(color, 2.6 * scale));
    p.drawLine(centre + QPointF(-5, 0) * scale, centre + QPointF(5, 0) * scale);
    p.drawLine(centre + QPointF(0, -5) * scale, centre + QPointF(0, 5) * scale);
}

void downArrow(QPainter& p, QPointF centre, qreal scale, const QColor& color)
{
    p.setPen(roundPen(color, 2.6 * scale));
    p.setBrush(Qt::NoBrush);
    // The shaft stops half a unit short of the head's tip at 5.5, so its round cap does not stick
    // out below the tip.
    p.drawLine(centre + QPointF(0, -6) * scale, centre + QPointF(0, 5) * scale);
    const QPointF head[] = {centre + QPointF(-4.5, 1) * scale, centre + QPointF(0, 5.5) * scale,
                            centre + QPointF(4.5, 1) * scale};
    p.drawPolyline(head, 3);
}

void clock(QPainter& p, QPointF centre, qreal scale, const QColor& color)
{
    p.setPen(roundPen(color, 2.0 * scale));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 6 * scale, 6 * scale);
    // Both hands are one line through the centre: one goes straight up, the other to the lower
    // right.
    p.drawPolyline(QPolygonF({centre + QPointF(0, -3.5) * scale, centre, centre + QPointF(3, 1.5) * scale}));
}

void refresh(QPainter& p, QPointF centre, qreal scale, const QColor& color)
{
    p.setPen(roundPen(color, 2.2 * scale));
    p.setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - 5 * scale, centre.y() - 5 * scale, 10 * scale, 10 * scale);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // starts at 30 degrees and ends at 310, which leaves an 80 degree gap on the right.
    p.drawArc(box, 30 * 16, 280 * 16);
    // The arrow head sits on the arc's start: 30 degrees on a radius of 5 is (4.33, -2.5),
    // negative because y grows downwards. A change of the start angle above must be repeated here.
    const QPointF tip = centre + QPointF(5 * std::cos(M_PI / 6), -5 * std::sin(M_PI / 6)) * scale;
    p.drawPolyline(QPolygonF({tip + QPointF(-3.5, -1.5) * scale, tip, tip + QPointF(0.5, -3.8) * scale}));
}

// A round badge at the lower right with a white ring and a symbol.
void badge(QPainter& p, const QColor& color, void (*symbol)(QPainter&, QPointF, qreal, const QColor&))
{
    // The centre 36 plus the white ring's radius 12 gives 48, so the badge just touches the right
    // and bottom edges of the grid and is not cut off. The symbol comes last, on top of both
    // discs.
    const QPointF centre(36, 36);
    disc(p, centre, 12, kWhite);
    disc(p, centre, 10, color);
    symbol(p, centre, 1.0, kWhite);
}

// A folded map of three panels in the box (left, top, width, height).
void foldedMap(QPainter& p, QRectF box, const QColor& color)
{
    const qreal third = box.width() / 3;
    // The folds come from shifting one top corner of each panel by the dip. For a box 30 wide and
    // 25 high, a panel is 10 wide and the dip is 3.
    const qreal dip = box.height() * 0.12;
    const QColor shades[] = {color, color.darker(125), color};
    for (int panel = 0; panel < 3; ++panel) {
        const qreal left = box.left() + panel * third;
        const bool up = panel % 2 == 0;
        // Neighbouring panels have to meet at the same height. With a dip of 3 the left and right
        // tops are 3 and 0, then 0 and 3, then 3 and 0. The sides are the box height less the dip,
        // so the lowest corner lands exactly on the bottom of the box.
        const qreal leftTop = box.top() + (up ? dip : 0);
        const qreal rightTop = box.top() + (up ? 0 : dip);
        QPolygonF shape({{left, leftTop},
                         {left + third, rightTop},
                         {left + third, rightTop + box.height() - dip},
                         {left, leftTop + box.height() - dip}});
        p.setPen(Qt::NoPen);
        p.setBrush(shades[panel]);
        p.drawPolygon(shape);
    }
}

void mapWithRoute(QPainter& p, QRectF box, const QColor& paper, const QColor& route)
{
    // The map goes first, or its panels would cover the route.
    foldedMap(p, box, paper);
    // All positions and widths are shares of the box, so the route keeps its shape in boxes of
    // different sizes: in a box 38 wide the pen is 2.66 wide.
    QPainterPath path(QPointF(box.left() + box.width() * 0.12, box.bottom() - box.height() * 0.25));
    path.cubicTo(QPointF(box.left() + box.width() * 0.45, box.bottom() - box.height() * 0.05),
                 QPointF(box.left() + box.width() * 0.4, box.top() + box.height() * 0.3),
                 QPointF(box.right() - box.width() * 0.18, box.top() + box.height() * 0.35));
    p.setPen(roundPen(route, box.width() * 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // Marks the destination. The centre repeats the end point of the curve above, and the two must
    // stay equal.
    disc(p, QPointF(box.right() - box.width() * 0.18, box.top() + box.height() * 0.35), box.width() * 0.08,
         route);
}

void applicationIcon(QPainter& p)
{
    // The gradient's ends match the top and bottom of the rounded square, 2 and 46, so the full
    // range of shades is used.
    QLinearGradient fill(0, 2, 0, 46);
    fill.setColorAt(0, kBlueLight);
    fill.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
    mapWithRoute(p, QRectF(9, 12, 30, 25), QColor(0xf4, 0xf7, 0xfb), kTeal);
}

void progressRing(QPainter& p, int step, qreal width)
{
    const QRectF ring(6, 6, 36, 36);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kTrack, width));
    p.drawEllipse(ring);
    // The last step changes the picture as a whole: a green ring with a tick instead of a blue one
    // with an arrow. Step 0 shows the bare track.
    const bool done = step >= kFrames;
    if (step > 0) {
        p.setPen(roundPen(done ? kGreen : kBlue, width));
        // Starts at twelve o'clock, and the negative span runs clockwise. Step 9 gives -9 × 360 ×
        // 16 / 18 = -2880, which is half a circle. Multiplying before dividing keeps the integer
        // result exact.
        p.drawArc(ring, 90 * 16, -step * 360 * 16 / kFrames);
    }
    if (done)
        check(p, QPointF(24, 24), 1.5, kGreen);
    else
        downArrow(p, QPointF(24, 24), 1.3, kBlue);
}

void spinner(QPainter& p, int frame, qreal width)
{
    const QRectF ring(7, 7, 34, 34);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kTrack, width));
    p.drawEllipse(ring);
    // The head turns clockwise by 20 degrees a frame; its tail fades behind it.
    const int head = 90 - (frame - 1) * 20;
    const QColor faded(kBlue.red(), kBlue.green(), kBlue.blue(), 70);
    // A conical gradient runs counterclockwise from its angle, the same way as the arc below. The
    // arc covers 120 degrees, a third of the turn, so the fade that ends at 0.33 ends with the
    // arc. Frame 1 has its head at 90 degrees and frame 2 at 70; the step after frame 18 would be
    // frame 1 again.
    QConicalGradient tail(ring.center(), head);
    tail.setColorAt(0, kBlue);
    tail.setColorAt(0.33, faded);
    tail.setColorAt(1, faded);
    p.setPen(QPen(QBrush(tail), width, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, head * 16, 120 * 16);
}

void usbStick(QPainter& p, QRectF body, const QColor& color)
{
    const qreal plugWidth = body.width() * 0.6;
    // The plug stands above the body box, so a caller has to leave 38% of the body's height free
    // there. The plug is 42% high, and the extra 4% lies under the body: a body at 16 with height
    // 28 has its plug from 5.36 to 17.12.
    const QRectF plug(body.center().x() - plugWidth / 2, body.top() - body.height() * 0.38, plugWidth,
                      body.height() * 0.42);
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    p.drawRoundedRect(plug, 1, 1);
    p.setBrush(kWhite);
    const qreal hole = plugWidth * 0.22;
    p.drawRect(QRectF(plug.left() + plugWidth * 0.2, plug.top() + plug.height() * 0.3, hole, hole));
    p.drawRect(QRectF(plug.right() - plugWidth * 0.2 - hole, plug.top() + plug.height() * 0.3, hole, hole));
    p.setBrush(color);
    // Drawn last to cover the plug's lower end and its rounded corners.
    p.drawRoundedRect(body, body.width() * 0.2, body.width() * 0.2);
}

void car(QPainter& p, const QColor& color)
{
    QPainterPath body;
    // The outline runs from the lower left corner over the roof to the lower right in fixed grid
    // units, so the car can only be resized through the painter.
    body.moveTo(5, 31);
    body.lineTo(5, 24);
    body.quadTo(6, 21, 10, 20);
    body.lineTo(14, 12.5);
    body.quadTo(15.5, 10, 19, 10);
    body.lineTo(31, 10);
    body.quadTo(34, 10, 35.5, 12.5);
    body.lineTo(39, 20);
    body.quadTo(43, 21, 43, 24);
    body.lineTo(43, 31);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(body);
    p.setBrush(QColor(0xe8, 0xf1, 0xfb));
    p.drawPolygon(QPolygonF({{16.5, 13}, {23, 13}, {23, 19.5}, {13.5, 19.5}}));
    p.drawPolygon(QPolygonF({{26, 13}, {32, 13}, {35, 19.5}, {26, 19.5}}));
    // The wheels stand 14 and 34 across, mirrored about the middle of the grid, and are drawn
    // after the body to overlap its lower edge. Each is a dark disc with a light hub.
    for (const qreal x : {14.0, 34.0}) {
        disc(p, QPointF(x, 32), 5.5, QColor(0x2b, 0x2f, 0x36));
        disc(p, QPointF(x, 32), 2.2, kTrack);
    }
}

void headUnit(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x2f, 0x36));
    p.drawRoundedRect(QRectF(4, 8, 40, 28), 4, 4);
    p.setBrush(QColor(0xe8, 0xf1, 0xfb));
    p.drawRoundedRect(QRectF(7, 11, 34, 22), 2, 2);
    mapWithRoute(p, QRectF(13, 14, 22, 16), kBlueLight, kTeal);
    // The map above leaves its route colour in the brush, so the dark one is set again for the
    // stand. The pen is still off, since the last thing the map draws is a disc.
    p.setBrush(QColor(0x2b, 0x2f, 0x36));
    p.drawRect(QRectF(20, 36, 8, 4));
    p.drawRoundedRect(QRectF(14, 39, 20, 3), 1.5, 1.5);
}

void gear(QPainter& p, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The restore after the loop undoes the shift of the origin; without it the ring below would
    // be centred on the corner (48, 48).
    p.save();
    p.translate(24, 24);
    for (int tooth = 0; tooth < 8; ++tooth) {
        // Eight teeth at 45 degrees fill the circle. Each reaches from 19 to 10 units from the
        // centre, so its inner end disappears under the ring of radius 13 and still keeps clear of
        // the hole of radius 5.5.
        p.drawRoundedRect(QRectF(-3.5, -19, 7, 9), 1.5, 1.5);
        p.rotate(45);
    }
    p.restore();
    QPainterPath ring;
    ring.addEllipse(QPointF(24, 24), 13, 13);
    // A painter path fills by the odd-even rule by default, so the inner ellipse becomes a
    // transparent hole.
    ring.addEllipse(QPointF(24, 24), 5.5, 5.5);
    p.drawPath(ring);
}

void chevron(QPainter& p, bool pointingRight, const QColor& color)
{
    p.setPen(roundPen(color, 7));
    p.setBrush(Qt::NoBrush);
    // The two directions mirror each other about x = 24: 34 and 14 for the tip, 16 and 32 for the
    // tail. The pen is wide because the pictures are tiny: at 8 pixels its 7 units are about 1.2
    // pixels.
    const qreal tipX = pointingRight ? 34 : 14;
    const qreal tailX = pointingRight ? 16 : 32;
    p.drawPolyline(QPolygonF({{tailX, 8}, {tipX, 24}, {tailX, 40}}));
}

QImage blueButton(const QColor& top, const QColor& bottom)
{
    // Works in real pixels, not on the 48 grid, because the button is not square.
    QImage image = canvas(64, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 30);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(115), 1));
    p.setBrush(fill);
    // The half-pixel inset puts the one-pixel border on whole pixels; on whole coordinates it
    // would blur across two rows.
    p.drawRoundedRect(QRectF(0.5, 0.5, 63, 29), 4, 4);
    p.setPen(roundPen(kWhite, 2.2));
    p.drawPolyline(QPolygonF({{50, 10}, {55, 15}, {50, 20}}));
    return image;
}

} // namespace

ResourceImages::ResourceImages(const QString& outputFolder, const QString& fontFile)
    : iOutputFolder(outputFolder)
{
    // A font that cannot be loaded yields the id -1, for which the family list is empty, and the
    // text then falls back to "Sans". The font database needs a QGuiApplication to exist first.
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    iLogoFamily = families.isEmpty() ? QStringLiteral("Sans") : families.first();
}

bool ResourceImages::save(const QString& resourceName, const QImage& image)
{
    const QString path = iOutputFolder + QLatin1Char('/') + resourceName;
    // Resource names contain folders, such as "MainWindow/ic_progress_72", which must exist before
    // the writer opens the file. A folder that cannot be made shows up as a failed write below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The suffix chooses the format: "ApplicationIcons/ICO/16.ico" is written as ico, and the
    // others as png.
    QImageWriter writer(path, QFileInfo(path).suffix().toLatin1());
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        // Nothing sets this back to true, so the result covers the run so far and not just this
        // picture. The name is recorded in either case.
        iOk = false;
    }
    iResourceNames.append(resourceName);
    return iOk;
}

bool ResourceImages::PaintAll()
{
    // Window and tray icons.
    for (const int size : {16, 32, 48})
        save(QStringLiteral("ApplicationIcons/ICO/%1.ico").arg(size), icon(size, applicationIcon));
    save(QStringLiteral("ApplicationIcons/PNG/32.png"), icon(32, applicationIcon));
    // Puts a badge on the application icon. A null symbol leaves the icon plain, and the colour
    // then has no effect.
    const auto tray = [](void (*symbol)(QPainter&, QPointF, qreal, const QColor&), const QColor& color) {
        return icon(32, [=](QPainter& p) {
            applicationIcon(p);
            if (symbol)
                badge(p, color, symbol);
        });
    };
    save(QStringLiteral("GlobalIcons/ic_win_default.png"), tray(nullptr, kWhite));
    save(QStringLiteral("GlobalIcons/ic_win_finished.png"), tray(refresh, kTeal));
    save(QStringLiteral("GlobalIcons/ic_win_attention.png"), tray(exclamation, kOrange));
    save(QStringLiteral("GlobalIcons/ic_win_progress.png"), tray(downArrow, kBlue));

    // The map management screen and its rows.
    const auto errorBig = [](QPainter& p) {
        disc(p, QPointF(24, 24), 20, kRed);
        // Centred at 23 instead of 24 because the exclamation mark reaches further down than up.
        exclamation(p, QPointF(24, 23), 2.2, kWhite);
    };
    save(QStringLiteral("MainWindow/ic_error_big.png"), icon(72, errorBig));
    const auto map = [](QPainter& p) { mapWithRoute(p, QRectF(5, 9, 38, 30), kBlue, kWhite); };
    save(QStringLiteral("MainWindow/ic_map.png"), icon(32, map));
    // The map is smaller than in ic_map and moved to the upper left, which leaves the lower right
    // corner for the badge.
    const auto mapWithBadge = [=](void (*symbol)(QPainter&, QPointF, qreal, const QColor&),
                                  const QColor& color) {
        return icon(32, [=](QPainter& p) {
            mapWithRoute(p, QRectF(3, 6, 34, 27), kBlue, kWhite);
            badge(p, color, symbol);
        });
    };
    save(QStringLiteral("MainWindow/ic_full_map_add.png"), mapWithBadge(plus, kGreen));
    save(QStringLiteral("MainWindow/ic_full_map_done.png"), mapWithBadge(check, kGreen));
    save(QStringLiteral("MainWindow/ic_full_map_pending.png"), mapWithBadge(clock, kOrange));
    save(QStringLiteral("MainWindow/ic_full_map_required.png"), mapWithBadge(exclamation, kRed));
    save(QStringLiteral("MainWindow/notification-downloading.png"), icon(32, [](QPainter& p) {
             disc(p, QPointF(24, 24), 20, kBlue);
             // The arrow is raised to 22 to clear the line below: its tip is at 30.8, about 32.9
             // with the pen, and the line begins at 33.5.
             downArrow(p, QPointF(24, 22), 1.6, kWhite);
             p.setPen(roundPen(kWhite, 3));
             p.drawLine(QPointF(15, 35), QPointF(33, 35));
         }));
    save(QStringLiteral("MainWindow/notification-pending.png"), icon(32, [](QPainter& p) {
             disc(p, QPointF(24, 24), 20, kOrange);
             clock(p, QPointF(24, 24), 1.9, kWhite);
         }));
    // Steps 0 and 18 both count, so each size gets 19 pictures.
    for (int step = 0; step <= kFrames; ++step) {
        save(QStringLiteral("MainWindow/ic_progress_%1.png").arg(step),
             icon(32, [=](QPainter& p) { progressRing(p, step, 5); }));
        save(QStringLiteral("MainWindow/ic_progress_72/ic_progress_%1.png").arg(step),
             icon(72, [=](QPainter& p) { progressRing(p, step, 4); }));
    }
    // The footer is dark: its pictures are light.
    save(QStringLiteral("MainWindow/ic_car.png"), icon(24, [](QPainter& p) { car(p, kWhite); }));
    save(QStringLiteral("MainWindow/ic_usb.png"),
         icon(24, [](QPainter& p) { usbStick(p, QRectF(16, 16, 16, 28), kWhite); }));
    save(QStringLiteral("MainWindow/ic_settings.png"), icon(38, [](QPainter& p) { gear(p, kWhite); }));
    save(QStringLiteral("MainWindow/ic_help.png"), icon(38, [this](QPainter& p) {
             p.setPen(QPen(kWhite, 3.5));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(24, 24), 18, 18);
             QFont font(iLogoFamily);
             // The font's pixels are grid units here, as the painter is scaled: 26 becomes about
             // 20.6 real pixels in a 38 pixel picture. The white pen of the circle also colours
             // the text.
             font.setPixelSize(26);
             font.setWeight(QFont::DemiBold);
             p.setFont(font);
             p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("?"));
         }));

    // The brand's logo in the header, and a small one for the footer.
    {
        // The logo is not square, so it is laid out in real pixels.
        QImage logo = canvas(130, 67);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 130, 67);
        fill.setColorAt(0, kBlue);
        fill.setColorAt(1, kBlueDark);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0, 0, 130, 67), 6, 6);
        QFont font(iLogoFamily);
        font.setPixelSize(24);
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        p.setFont(font);
        p.setPen(kWhite);
        // The text box ends at y 44. The curve below peaks halfway to its control point, at 45, so
        // it runs just under the text.
        p.drawText(QRectF(0, 10, 130, 34), Qt::AlignCenter, QStringLiteral("VELTOR"));
        QPainterPath swoosh(QPointF(22, 50));
        swoosh.quadTo(QPointF(65, 40), QPointF(108, 50));
        p.setPen(roundPen(kTeal, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(swoosh);
        save(QStringLiteral("MainWindow/logo_header_bg.png"), logo);
    }
    // The small one in blue for light backgrounds, in white for the screen's dark footer.
    for (const auto& [name, colour] : {std::pair{"MainWindow/veltor_logo.png", kBlue},
                                       std::pair{"MainWindow/veltor_logo_light.png", kWhite}}) {
        QImage logo = canvas(80, 28);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font(iLogoFamily);
        font.setPixelSize(15);
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(0, 0, 80, 28), Qt::AlignCenter, QStringLiteral("VELTOR"));
        // The pair stores the literal as a plain character pointer, which gives both entries of
        // the list one type in spite of their different lengths.
        save(QLatin1String(name), logo);
    }

    // The tray pop-up.
    save(QStringLiteral("Popup/ic_connect_headunit.png"), icon(54, headUnit));
    save(QStringLiteral("Popup/ic_connect_usb.png"), icon(54, [](QPainter& p) {
             usbStick(p, QRectF(12, 20, 14, 24), kBlue);
             p.setPen(roundPen(kGrey, 3));
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(35, 8), QPointF(35, 26));
             // The arrow head's point lies at 27, one unit below the end of the shaft, and leaves
             // a gap above the line at 34.
             p.drawPolyline(QPolygonF({{29, 20}, {35, 27}, {41, 20}}));
             p.setPen(roundPen(QColor(0x2b, 0x2f, 0x36), 3));
             p.drawLine(QPointF(28, 34), QPointF(42, 34));
         }));
    save(QStringLiteral("Popup/ic_connected.png"), icon(14, [](QPainter& p) {
             disc(p, QPointF(24, 24), 22, kGreen);
             check(p, QPointF(24, 24), 2.6, kWhite);
         }));
    save(QStringLiteral("Popup/ic_device_notification.png"), icon(14, [](QPainter& p) {
             disc(p, QPointF(24, 24), 22, kOrange);
             exclamation(p, QPointF(24, 23), 2.5, kWhite);
         }));
    save(QStringLiteral("Popup/ic_notconnected.png"), icon(14, [](QPainter& p) {
             p.setPen(QPen(kGrey, 6));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(24, 24), 18, 18);
         }));
    save(QStringLiteral("Popup/ic_error_big.png"), icon(54, errorBig));
    save(QStringLiteral("Popup/ic_full_update_required.png"), icon(54, [](QPainter& p) {
             mapWithRoute(p, QRectF(3, 6, 34, 27), kBlue, kWhite);
             badge(p, kRed, exclamation);
         }));
    save(QStringLiteral("Popup/ic_up_to_date.png"), icon(54, [](QPainter& p) {
             disc(p, QPointF(24, 24), 20, kGreen);
             check(p, QPointF(24, 24), 2.2, kWhite);
         }));
    // Frames count from 1, as the spinner's angle expects.
    for (int frame = 1; frame <= kFrames; ++frame) {
        save(QStringLiteral("Popup/ic_spinner_%1.png").arg(frame),
             icon(54, [=](QPainter& p) { spinner(p, frame, 5); }));
        // The small set needs the wider stroke: 9 units are 2.6 pixels at 14 pixels, where 5 would
        // be only 1.5.
        save(QStringLiteral("Popup/ic_spinner_1414/ic_spinner_%1.png").arg(frame),
             icon(14, [=](QPainter& p) { spinner(p, frame, 9); }));
    }
    save(QStringLiteral("Popup/chevron-forward.png"), icon(8, [](QPainter& p) { chevron(p, true, kBlue); }));
    // This one points left, the mirror image of the picture above.
    save(QStringLiteral("Popup/chevron-forward-right.png"),
         icon(8, [](QPainter& p) { chevron(p, false, kBlue); }));
    // The preferences' language list: its drop-down button.
    save(QStringLiteral("Preferences/arrow-down.png"), icon(10, [](QPainter& p) {
             // Turns the picture about its centre. Transformations apply to points in reverse
             // order: the centre moves to the origin, the quarter turn follows, and the centre
             // moves back, so the tip at (34, 24) lands at (24, 34) and points down.
             p.translate(24, 24);
             p.rotate(90);
             p.translate(-24, -24);
             chevron(p, true, kGrey);
         }));

    // The old main window form's frame and button.
    save(QStringLiteral("OldImages/TopAreaStyle.png"), icon(24, [](QPainter& p) {
             QLinearGradient fill(0, 0, 0, 48);
             fill.setColorAt(0, kBlue);
             fill.setColorAt(1, kBlueDark);
             p.setPen(Qt::NoPen);
             p.setBrush(fill);
             p.drawRoundedRect(QRectF(0, 0, 48, 48), 10, 10);
         }));
    save(QStringLiteral("images/backgrounds/BlueButtonArrow.png"), blueButton(kBlueLight, kBlue));
    save(QStringLiteral("images/backgrounds/BlueButtonArrowMouseOver.png"),
         blueButton(kBlueLight.lighter(115), kBlueLight));
    save(QStringLiteral("images/backgrounds/BlueButtonArrowPressed.png"), blueButton(kBlue, kBlueDark));

    // The collection comes first in the condition, so it is written even when a picture has
    // failed; the result is still false then.
    return writeCollection() && iOk;
}

// The names double as paths relative to images.qrc, which is why the file lies in the output
// folder itself. With the prefix "/", "MainWindow/ic_map.png" becomes ":/MainWindow/ic_map.png".
bool ResourceImages::writeCollection()
{
    QFile file(iOutputFolder + QStringLiteral("/images.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    QTextStream out(&file);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    // Names go into the XML as they are, so a resource name must not contain characters such as &
    // or <.
    for (const QString& name : iResourceNames)
        out << "    <file>" << name << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    // The stream keeps text in a buffer of its own, so a write error, for example on a full disk,
    // can only be seen in the file after the flush.
    out.flush();
    return file.error() == QFileDevice::NoError;
}
