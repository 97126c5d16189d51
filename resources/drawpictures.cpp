// Draws the launcher's six tile pictures, the achievement medal and the application icon into the folder
// given as argument. Rebuild them with: cmake --build build --target pictures
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#ifdef KELVARO_DRAW_SVG
#include <QSvgGenerator>
#endif

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Tile measures and draws every caption in this family, so the size it settles on depends on the
// metrics of whatever font QFont resolves this name to on the machine.
const QString captionFamily = QStringLiteral("WenQuanYi Micro Hei");

// The colour a part of the way from accent towards white.
QColor Pale(const QColor &accent, qreal towardsWhite)
{
    // Each channel moves linearly towards 255: 0 keeps the accent and 1 gives white. For example,
    // a red channel of 0x3a (58) at 0.9 becomes 58 + 197 × 0.9 = 235.3, which rounds to 235.
    const auto mix = [&](int channel) { return qRound(channel + (255 - channel) * towardsWhite); };
    return QColor(mix(accent.red()), mix(accent.green()), mix(accent.blue()));
}

QPen RoundPen(const QColor &color, qreal width)
{
    // Round caps and joins give ticks, hands and polylines rounded ends in place of square ones.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Twelve ticks round a dial, the quarters longer, all ending at outer.
void DialTicks(QPainter &p, QPointF centre, qreal quarterInner, qreal inner, qreal outer)
{
    // The twelve angles step by 30 degrees clockwise from twelve o'clock. x adds sin and y
    // subtracts cos because the painter's y axis points down. i % 3 == 0 selects 12, 3, 6 and 9
    // o'clock, which start at quarterInner and so come out longer when quarterInner is below
    // inner.
    for (int i = 0; i < 12; ++i) {
        const qreal angle = i * M_PI / 6;
        const qreal from = i % 3 == 0 ? quarterInner : inner;
        p.drawLine(QPointF(centre.x() + from * std::sin(angle), centre.y() - from * std::cos(angle)),
                   QPointF(centre.x() + outer * std::sin(angle), centre.y() - outer * std::cos(angle)));
    }
}

// A 48 x 48 icon: a stopwatch.
void Stopwatch(QPainter &p)
{
    // Coordinates are on a 48 × 48 grid. Tile shifts the icon by 4,4, so it sits centred in the
    // 56-pixel height of the card.
    const QColor blue(0x1f, 0x6f, 0xc5);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(20, 3, 8, 6), 2, 2);
    // save and restore keep the translate and rotate to the tilted side button only, so the face
    // and hands below use plain coordinates.
    p.save();
    p.translate(37, 13);
    p.rotate(45);
    p.drawRoundedRect(QRectF(-3, -3, 6, 5), 1.5, 1.5);
    p.restore();
    p.setBrush(Qt::white);
    p.setPen(QPen(blue, 3.5));
    p.drawEllipse(QPointF(24, 28), 17, 17);
    p.setPen(RoundPen(blue.darker(130), 2));
    // The ticks run from radius 12.5 (10.5 at the quarters) out to 14, inside the face of radius
    // 17 and its 3.5-wide ring.
    DialTicks(p, QPointF(24, 28), 10.5, 12.5, 14);
    p.setPen(RoundPen(QColor(0xd6, 0x3a, 0x2f), 2.5));
    p.drawLine(QPointF(24, 28), QPointF(31, 19));
    p.setPen(RoundPen(blue.darker(150), 2.5));
    p.drawLine(QPointF(24, 28), QPointF(24, 18));
    // The hub is painted after both hands, so it covers the point where they meet at the centre.
    p.setPen(Qt::NoPen);
    p.setBrush(blue.darker(150));
    p.drawEllipse(QPointF(24, 28), 2.5, 2.5);
}

// A folder marked with a code sign.
void CodeFolder(QPainter &p)
{
    const QColor amber(0xe8, 0xa3, 0x2c);
    // The back sheet includes the tab. It is painted first and darker; the front panel from y 17
    // then covers all of it except the tab and the strip above the panel.
    QPainterPath back;
    back.moveTo(4, 10);
    back.lineTo(18, 10);
    back.lineTo(22, 14);
    back.lineTo(44, 14);
    back.lineTo(44, 42);
    back.lineTo(4, 42);
    back.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(amber.darker(120));
    p.drawPath(back);
    QLinearGradient front(0, 17, 0, 43);
    front.setColorAt(0, amber.lighter(125));
    front.setColorAt(1, amber);
    p.setBrush(front);
    p.drawRoundedRect(QRectF(4, 17, 40, 26), 3, 3);
    p.setPen(RoundPen(QColor(0x5a, 0x34, 0x00), 3));
    // With no brush, the two chevrons and the slash stay open strokes rather than filled shapes.
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{17, 23}, {11, 30}, {17, 37}}));
    p.drawPolyline(QPolygonF({{31, 23}, {37, 30}, {31, 37}}));
    p.drawLine(QPointF(26.5, 22), QPointF(21.5, 38));
}

// The letter i in a round sign.
void InformationSign(QPainter &p)
{
    // The gradient centre sits up and left of the circle's centre at 24,24, so the circle is
    // lightest towards the top left.
    QRadialGradient fill(QPointF(18, 16), 26);
    fill.setColorAt(0, QColor(0x3d, 0xc1, 0xb0));
    fill.setColorAt(1, QColor(0x1b, 0x86, 0x78));
    p.setPen(QPen(QColor(0x14, 0x6b, 0x60), 1.5));
    p.setBrush(fill);
    p.drawEllipse(QPointF(24, 24), 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(24, 14), 3.2, 3.2);
    p.drawRoundedRect(QRectF(21, 20, 6, 17), 2, 2);
}

QPolygonF Star(QPointF centre, qreal outer, qreal inner)
{
    QPolygonF star;
    // Ten vertices 36 degrees apart start straight up. Even i take the outer radius and odd i the
    // inner one, which gives a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const qreal angle = i * M_PI / 5;
        const qreal radius = i % 2 == 0 ? outer : inner;
        star << QPointF(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle));
    }
    return star;
}

// A gold medal on a ribbon.
void Medal(QPainter &p)
{
    // The two ribbons are painted before the disc, so the medal covers their lower ends, which
    // reach down to y 24.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.drawPolygon(QPolygonF({{10, 2}, {20, 2}, {29, 22}, {21, 24}}));
    p.setBrush(QColor(0x1e, 0x5a, 0xa8));
    p.drawPolygon(QPolygonF({{38, 2}, {28, 2}, {19, 22}, {27, 24}}));
    QRadialGradient gold(QPointF(20, 27), 18);
    gold.setColorAt(0, QColor(0xff, 0xe8, 0x8a));
    gold.setColorAt(1, QColor(0xd9, 0x9a, 0x12));
    p.setPen(QPen(QColor(0xa8, 0x70, 0x05), 2));
    p.setBrush(gold);
    p.drawEllipse(QPointF(24, 32), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfb, 0xfb, 0xf0));
    p.drawPolygon(Star(QPointF(24, 32.5), 8.5, 3.6));
}

// A download arrow over a drive.
void DownloadToDrive(QPainter &p)
{
    QLinearGradient drive(0, 31, 0, 45);
    drive.setColorAt(0, QColor(0xd8, 0xdd, 0xe3));
    drive.setColorAt(1, QColor(0x8b, 0x95, 0xa1));
    p.setPen(QPen(QColor(0x5d, 0x66, 0x70), 1.5));
    p.setBrush(drive);
    p.drawRoundedRect(QRectF(4, 31, 40, 14), 3, 3);
    p.setPen(RoundPen(QColor(0x5d, 0x66, 0x70), 1.5));
    p.drawLine(QPointF(9, 38), QPointF(26, 38));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xd0, 0x4c));
    p.drawEllipse(QPointF(37, 38), 2.5, 2.5);
    const QColor green(0x2e, 0x9b, 0x3a);
    p.setBrush(green);
    p.setPen(QPen(green.darker(130), 1.2));
    // The arrow's shaft spans x 19 to 29 down to y 14. The head then widens to x 11 to 37 and ends
    // in a point at 24,28, just above the drive's top edge at y 31.
    p.drawPolygon(QPolygonF({{19, 2}, {29, 2}, {29, 14}, {37, 14}, {24, 28}, {11, 14}, {19, 14}}));
}

// A speech bubble holding the letter i.
void InformationBubble(QPainter &p)
{
    const QColor purple(0x7b, 0x4f, 0xc9);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 4, 42, 31), 11, 11);
    QPainterPath tail;
    tail.moveTo(12, 30);
    tail.lineTo(22, 33);
    tail.lineTo(9, 45);
    tail.closeSubpath();
    QLinearGradient fill(0, 4, 0, 45);
    fill.setColorAt(0, purple.lighter(130));
    fill.setColorAt(1, purple);
    p.setPen(QPen(purple.darker(130), 1.5));
    p.setBrush(fill);
    // united merges the tail and the rounded rectangle into one path, so the pen strokes a single
    // outline with no seam where they overlap.
    p.drawPath(bubble.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(24, 12), 3, 3);
    p.drawRoundedRect(QRectF(21.5, 17, 5, 13), 1.5, 1.5);
}

// A tile: a light card with the icon on the left and the caption beside it.
QImage Tile(int width, const QColor &accent, const std::function<void(QPainter &)> &icon, const QString &caption)
{
    // Every tile is 56 pixels high; only the width comes from the caller.
    QImage image(width, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient card(0, 0, 0, 56);
    card.setColorAt(0, Pale(accent, 0.9));
    card.setColorAt(1, Pale(accent, 0.7));
    p.setPen(QPen(accent, 1.5));
    p.setBrush(card);
    // The rectangle is inset by 0.75, half the pen width, so the 1.5-pixel border stays inside the
    // image on every side.
    p.drawRoundedRect(QRectF(0.75, 0.75, width - 1.5, 54.5), 8, 8);

    p.save();
    // Each icon function draws on its own 48-unit grid. The translate moves that grid 4 pixels in,
    // and restore removes the shift before the caption is placed.
    p.translate(4, 4);
    icon(p);
    p.restore();

    // The largest size up to 15 pixels at which the caption fits beside the icon.
    const QRect area(55, 0, width - 55 - 5, 56);
    QFont font(captionFamily);
    font.setBold(true);
    // Sizes are tried from 15 down to 10, and the loop stops at the first that fits. If none fits,
    // the font stays at 10 and the caption is drawn at that size anyway. For a 152-wide tile the
    // area is 152 − 60 = 92 pixels wide.
    for (int size = 15; size >= 10; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(caption) <= area.width())
            break;
    }
    p.setFont(font);
    p.setPen(QColor(0x1c, 0x26, 0x33));
    // AlignCenter centres the caption in the area both ways, so a shorter caption sits mid-way
    // between the icon and the right edge.
    p.drawText(area, Qt::AlignCenter, caption);
    return image;
}

// The medal of an earned achievement: a white tick in a green circle.
QImage EarnedMedal()
{
    // The medal image matches the tiles' 56-pixel height.
    QImage image(64, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(QPointF(25, 20), 30);
    fill.setColorAt(0, QColor(0x5c, 0xd6, 0x6a));
    fill.setColorAt(1, QColor(0x1f, 0x8f, 0x32));
    p.setPen(QPen(QColor(0x17, 0x6e, 0x27), 2));
    p.setBrush(fill);
    p.drawEllipse(QPointF(32, 28), 25, 25);
    p.setPen(RoundPen(Qt::white, 6));
    p.drawPolyline(QPolygonF({{19, 29}, {28, 38}, {45, 19}}));
    return image;
}


// The application icon on a 128 x 128 canvas: a stopwatch whose face fills with the countdown's progress, on
// a blue rounded square. Painted at any size, so the same drawing makes every icon size and the SVG.
void ApplicationIcon(QPainter &p)
{
    // Everything is laid out on a 128-unit canvas. IconImage scales the painter, and the SVG uses
    // a 128 view box, so these coordinates serve every output.
    const QColor blue(0x1f, 0x6f, 0xc5);
    QLinearGradient back(0, 4, 0, 124);
    back.setColorAt(0, QColor(0x4a, 0x9a, 0xf0));
    back.setColorAt(1, blue.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(6, 6, 116, 116), 24, 24);

    const QPointF centre(64, 72);
    const qreal radius = 38;
    p.setBrush(QColor(0xe8, 0xf1, 0xfb));
    p.drawRoundedRect(QRectF(55, 14, 18, 13), 4, 4);
    p.save();
    p.translate(97, 37);
    p.rotate(45);
    p.drawRoundedRect(QRectF(-6, -6, 12, 10), 3, 3);
    p.restore();
    p.setPen(QPen(QColor(0xe8, 0xf1, 0xfb), 7));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    // Three quarters of the time gone.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xc2, 0x3d));
    // Angles are in sixteenths of a degree. The pie starts at 90 degrees (twelve o'clock) and
    // spans 270 degrees counter-clockwise, past nine and six to three o'clock. The quarter from
    // twelve to three stays white. Its radius of 30 keeps it inside the face of radius 38.
    p.drawPie(QRectF(centre.x() - 30, centre.y() - 30, 60, 60), 90 * 16, 270 * 16);
    p.setPen(RoundPen(blue.darker(140), 3));
    DialTicks(p, centre, 28, 31, 34);
    p.setPen(RoundPen(QColor(0xd6, 0x3a, 0x2f), 6));
    // The single hand points straight up to radius 27, the edge of the filled part at twelve
    // o'clock.
    p.drawLine(centre, QPointF(centre.x(), centre.y() - 27));
    p.setPen(Qt::NoPen);
    p.setBrush(blue.darker(150));
    p.drawEllipse(centre, 6, 6);
}

QImage IconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 128-unit drawing onto the image. For example, at size 48 the factor is
    // 0.375, so the rounded square at 6..122 lands at 2.25..45.75.
    p.scale(size / 128.0, size / 128.0);
    ApplicationIcon(p);
    return image;
}

// The icons in the icon theme's layout, named by the program's desktop id, so installing is a plain copy.
bool SaveIcons(const QDir &folder)
{
    // The desktop id is used as the file name in each size folder.
    const QString name = QStringLiteral("org.kelvaro.Kelvaro");
    bool saved = true;
    for (const int size : {48, 128, 256}) {
        const QString sizeFolder = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        // The && skips saving one size when its folder cannot be made. The loop still goes on to
        // the other sizes, and saved stays false.
        saved &= folder.mkpath(sizeFolder) &&
                 IconImage(size).save(folder.filePath(sizeFolder + QLatin1Char('/') + name + QStringLiteral(".png")), "PNG");
    }
#ifdef KELVARO_DRAW_SVG
    const QString scalable = QStringLiteral("icons/hicolor/scalable/apps");
    // The SVG part is built only with KELVARO_DRAW_SVG. A failed mkpath is recorded, but painting
    // is still attempted.
    saved &= folder.mkpath(scalable);
    QSvgGenerator svg;
    svg.setFileName(folder.filePath(scalable + QLatin1Char('/') + name + QStringLiteral(".svg")));
    svg.setSize(QSize(128, 128));
    svg.setViewBox(QRect(0, 0, 128, 128));
    svg.setTitle(QStringLiteral("Kelvaro"));
    QPainter p(&svg);
    p.setRenderHint(QPainter::Antialiasing);
    ApplicationIcon(p);
    // end() reports whether the painter finished on the generator, so its result joins the others
    // in saved.
    saved &= p.end();
#endif
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    // A QGuiApplication must exist before fonts can be resolved and text painted into a QImage.
    QGuiApplication application(argc, argv);
    // Exactly one argument is required. A usage error exits with 2, which keeps it apart from the
    // 1 returned when a save fails.
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawpictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Each row gives a file name, a card width, an accent colour, an icon function and a caption.
    // Widths alternate between 152 and 160.
    const struct {
        const char *file;
        int width;
        QColor accent;
        void (*icon)(QPainter &);
        const char *caption;
    } tiles[] = {
        {"tile-regular.png", 152, QColor(0x3a, 0x86, 0xd8), Stopwatch, "常规计时模式"},
        {"tile-developer.png", 160, QColor(0xe0, 0x9a, 0x2a), CodeFolder, "开发者计时模式"},
        {"tile-suggestion.png", 152, QColor(0x23, 0xa0, 0x8f), InformationSign, "建议提出"},
        {"tile-achievements.png", 160, QColor(0xd4, 0xa0, 0x17), Medal, "成就系统"},
        {"tile-update.png", 152, QColor(0x3f, 0xa8, 0x4c), DownloadToDrive, "检测更新系统"},
        {"tile-about.png", 160, QColor(0x86, 0x5c, 0xd6), InformationBubble, "关于：Kelvaro"},
    };
    bool saved = true;
    // Every picture is attempted even after a failure. Only the combined result decides the exit
    // status.
    for (const auto &tile : tiles)
        saved &= Tile(tile.width, tile.accent, tile.icon, QString::fromUtf8(tile.caption))
                     .save(folder.filePath(QString::fromUtf8(tile.file)), "PNG");
    saved &= EarnedMedal().save(folder.filePath(QStringLiteral("medal.png")), "PNG");
    saved &= SaveIcons(folder);
    // The exit status is 0 only when all six tiles, the medal and every icon size were written.
    return saved ? 0 : 1;
}
