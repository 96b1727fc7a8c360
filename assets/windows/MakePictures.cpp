// Draws the pictures of Vardule's control windows into the folder given as the only argument:
// the product banner, the button glyphs with their greyed images, the run bar's pictures and the
// program's icon.
#include "IconSet.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// The set's colours.
const QColor Outline(40, 40, 40);
const QColor Lime(120, 220, 90);
const QColor DarkGreen(20, 120, 40);
const QColor Brass(222, 176, 52);
const QColor BrassDark(150, 105, 20);
const QColor BulbRed(214, 36, 36);
const QColor BulbDark(130, 12, 12);
const QColor TickRed(220, 0, 0);
const QColor Blue(40, 96, 220);
const QColor BlueDark(18, 52, 140);
const QColor Wood(150, 92, 44);
const QColor WoodDark(96, 56, 22);

using TDrawing = std::function<void(QPainter&)>;

// A square picture `size` pixels wide; the drawing works in a 32 x 32 grid.
QImage Draw(int size, const TDrawing& drawing)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale makes grid units independent of the size: at 16 pixels the factor is 0.5, so a pen
    // 1.6 wide covers 0.8 pixel.
    painter.scale(size / 32.0, size / 32.0);
    // The drawings rely on the scale and the antialiasing set above and set neither themselves.
    drawing(painter);
    return image;
}

// The greyed image of a picture: its lightness kept, lifted towards light grey, half opaque
// shapes kept as they are.
QImage Greyed(const QImage& picture, bool dark = false)
{
    // Straight alpha is needed here. In the premultiplied format the colours of half transparent
    // edge pixels are already darkened, and a grey above the alpha would not be a valid pixel. The
    // conversion also leaves the caller's picture untouched.
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            const int alpha = qAlpha(p);
            if (alpha == 0)
                continue;
            const int level = qGray(p);
            // The normal range is 110 to 220: black becomes 110, a level of 128 becomes 110 + 55 =
            // 165 and white 220. The dark range is 40 to 125. Neither can leave 0 to 255.
            const int shown = dark ? 40 + level / 3 : 110 + level * 110 / 255;
            line[x] = qRgba(shown, shown, shown, alpha);
        }
    }
    return grey;
}

QPen Line(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Both later points are offsets from the start, not from each other, and scale changes these
// lengths but not the pen width. From (17, 7) at scale 1.3 the tick goes to (20.9, 10.9) and then
// up to (28.7, 0.5).
void TickMark(QPainter& p, const QColor& colour, const QPointF& start, qreal scale, qreal width)
{
    QPainterPath tick;
    tick.moveTo(start);
    tick.lineTo(start + QPointF(3, 3) * scale);
    tick.lineTo(start + QPointF(9, -5) * scale);
    p.setBrush(Qt::NoBrush);
    // The white stroke is 2 wider and comes first, so a rim of 1 unit stays visible on both sides
    // of the coloured one.
    p.setPen(Line(Qt::white, width + 2));
    p.drawPath(tick);
    p.setPen(Line(colour, width));
    p.drawPath(tick);
}

// A stopwatch: a round steel face with its crown and push button, hands at ten past.
void Stopwatch(QPainter& p)
{
    p.setPen(Line(Outline, 1.6));
    p.setBrush(QColor(190, 196, 204));
    p.drawRoundedRect(QRectF(13, 1.5, 6, 4), 1, 1);
    p.save();
    // Moving the origin to the middle of the face makes the rotation turn about it. Positive
    // angles turn clockwise, so the button, drawn upright, lands at the upper right.
    p.translate(16, 18);
    p.rotate(45);
    // The button reaches inwards to 12 from the centre, just under the face's radius of 12.5. The
    // face must therefore be drawn after it to hide the joint.
    p.drawRoundedRect(QRectF(-2, -15.5, 4, 3.5), 1, 1);
    p.restore();
    // The gradient's centre lies up and left of the face's centre at (16, 18), which puts the
    // highlight there.
    QRadialGradient steel(QPointF(12, 13), 16);
    steel.setColorAt(0, QColor(250, 250, 252));
    steel.setColorAt(1, QColor(160, 168, 180));
    p.setBrush(steel);
    p.drawEllipse(QPointF(16, 18), 12.5, 12.5);
    p.setBrush(Qt::white);
    p.setPen(Line(Outline, 1));
    p.drawEllipse(QPointF(16, 18), 9.5, 9.5);
    p.setPen(Line(Outline, 1.4));
    // Steps of 3 give the angles 0, 90, 180 and 270, so four marks. Without save and restore the
    // turns would add up.
    for (int i = 0; i < 12; i += 3) {
        p.save();
        p.translate(16, 18);
        p.rotate(i * 30);
        p.drawLine(QPointF(0, -8.5), QPointF(0, -6.5));
        p.restore();
    }
    p.setPen(Line(TickRed, 1.8));
    p.drawLine(QPointF(16, 18), QPointF(21.5, 13));
    p.setPen(Line(Outline, 1.8));
    p.drawLine(QPointF(16, 18), QPointF(16, 11));
    // The hub comes last to cover the point where the two hands meet.
    p.setBrush(Outline);
    p.drawEllipse(QPointF(16, 18), 1.3, 1.3);
}

// A door ajar in its frame, its panel swung towards the viewer, with a brass knob.
void Door(QPainter& p)
{
    p.setPen(Line(Outline, 1.4));
    // The dark rectangle is the opening. The panel drawn over it ends at x = 19, so a strip up to
    // 25 stays visible and the door looks open.
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(7, 3, 18, 27));
    QPolygonF panel;
    // The free edge runs from 6 to 31 while the hinge side runs from 3 to 30; this slant gives the
    // depth.
    panel << QPointF(7, 3) << QPointF(19, 6) << QPointF(19, 31) << QPointF(7, 30);
    QLinearGradient wood(7, 0, 19, 0);
    wood.setColorAt(0, WoodDark);
    wood.setColorAt(1, Wood);
    p.setBrush(wood);
    p.drawPolygon(panel);
    p.setBrush(Brass);
    p.setPen(Line(BrassDark, 0.8));
    p.drawEllipse(QPointF(16.5, 18), 1.6, 1.6);
    p.setPen(Line(Outline, 1.8));
    p.drawLine(QPointF(3, 30.5), QPointF(29, 30.5));
}

// A bulb horn: the red rubber bulb on the left, the brass bell opening to the right, and a red
// tick above the bell.
void Horn(QPainter& p)
{
    QRadialGradient rubber(QPointF(5, 18), 8);
    rubber.setColorAt(0, QColor(255, 120, 110));
    rubber.setColorAt(0.5, BulbRed);
    rubber.setColorAt(1, BulbDark);
    p.setPen(Line(BulbDark, 1));
    p.setBrush(rubber);
    p.drawEllipse(QPointF(7.5, 21), 6, 6.5);
    // The bell is symmetrical about y = 21. The lower curve runs back from right to left with
    // mirrored control points, 16 becoming 26, so that the outline stays one closed loop.
    QPainterPath bell;
    bell.moveTo(12.5, 19.5);
    bell.lineTo(18, 19.5);
    bell.cubicTo(22, 19.5, 26, 16, 29.5, 12.5);
    bell.lineTo(29.5, 29.5);
    bell.cubicTo(26, 26, 22, 22.5, 18, 22.5);
    bell.lineTo(12.5, 22.5);
    bell.closeSubpath();
    QLinearGradient metal(0, 12, 0, 30);
    metal.setColorAt(0, QColor(255, 226, 120));
    metal.setColorAt(0.5, Brass);
    metal.setColorAt(1, BrassDark);
    p.setPen(Line(BrassDark, 1));
    p.setBrush(metal);
    p.drawPath(bell);
    p.setBrush(QColor(90, 60, 10));
    // Drawn after the bell to cover its straight right edge, which turns it into a round mouth.
    p.drawEllipse(QRectF(27.5, 12.5, 3.5, 17));
    TickMark(p, TickRed, QPointF(17, 7), 1.3, 2.6);
}

// Two green arrows chasing each other round a circle.
void RunArrows(QPainter& p, const QColor& colour, const QColor& edge)
{
    const QRectF ring(5, 5, 22, 22);
    // One arrow is drawn twice, the second time turned by 180 degrees about (16, 16). Translating
    // back afterwards lets the coordinates below stay those of the plain grid.
    for (int half = 0; half < 2; ++half) {
        p.save();
        p.translate(16, 16);
        p.rotate(half * 180);
        p.translate(-16, -16);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(edge, 6.2, Qt::SolidLine, Qt::FlatCap));
        // Qt counts arcs in sixteenths of a degree, counterclockwise, so the negative span runs
        // clockwise from 200 to 70 degrees. Both halves together cover 260 degrees and leave two
        // gaps of 50 for the heads.
        p.drawArc(ring, 200 * 16, -130 * 16);
        // Being 2 narrower, this stroke leaves 1 unit of the edge colour on each side.
        p.setPen(QPen(colour, 4.2, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(ring, 200 * 16, -130 * 16);
        // The head at the arc's end (angle 70 degrees), pointing along the turn.
        QPolygonF head;
        head << QPointF(17, 0.8) << QPointF(24.5, 5.8) << QPointF(16.5, 11.2);
        // The head follows the arcs so that it hides their flat ends.
        p.setPen(Line(edge, 1));
        p.setBrush(colour);
        p.drawPolygon(head);
        p.restore();
    }
}

void PauseBars(QPainter& p, const QColor& colour, const QColor& edge)
{
    // The gradient spans the whole grid rather than one bar, so the right bar comes out darker
    // than the left.
    QLinearGradient face(0, 0, 32, 0);
    face.setColorAt(0, colour.lighter(130));
    face.setColorAt(1, colour);
    p.setPen(Line(edge, 1.2));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(7, 5, 6.5, 22), 1.5, 1.5);
    p.drawRoundedRect(QRectF(18.5, 5, 6.5, 22), 1.5, 1.5);
}

// A door under a green exit sign.
void QuitDoor(QPainter& p)
{
    p.setPen(Line(QColor(10, 80, 30), 1));
    p.setBrush(QColor(24, 160, 70));
    p.drawRoundedRect(QRectF(6, 1, 20, 7), 1.5, 1.5);
    p.setPen(Line(Qt::white, 1.4));
    p.drawLine(QPointF(10, 4.5), QPointF(20, 4.5));
    p.drawLine(QPointF(17.5, 2.5), QPointF(20.5, 4.5));
    p.drawLine(QPointF(17.5, 6.5), QPointF(20.5, 4.5));
    p.save();
    // Transforms act on a point in the reverse order of these calls: it is lifted by 2.5, shrunk,
    // then moved by (2, 9). The door's top at y = 3 lands at 0.5 * 23 / 32 + 9, about 9.4, just
    // below the sign, and its lowest point, 31, at about 29.5.
    p.translate(2, 9);
    p.scale(28.0 / 32.0, 23.0 / 32.0);
    p.translate(0, -2.5);
    Door(p);
    p.restore();
}

// A chequered finish flag on its pole: the run bar's "end the run" button.
void FinishFlag(QPainter& p)
{
    p.setPen(Line(WoodDark, 1));
    p.setBrush(Wood);
    p.drawRoundedRect(QRectF(5, 3, 2.5, 27), 1, 1);
    // Four rows of five squares, waving slightly: each column a little lower than the last.
    constexpr int Columns = 5;
    constexpr int Rows = 4;
    constexpr qreal Square = 4.2;
    for (int column = 0; column < Columns; ++column) {
        // The offset alternates: even columns keep the top line and odd ones sit 0.8 lower.
        const qreal wave = column % 2 == 0 ? 0 : 0.8;
        for (int row = 0; row < Rows; ++row) {
            // Adding row and column makes squares that share a side differ in both directions; the
            // top left one is dark.
            const bool dark = (row + column) % 2 == 0;
            p.setPen(Qt::NoPen);
            p.setBrush(dark ? QColor(20, 20, 20) : QColor(250, 250, 250));
            p.drawRect(QRectF(7.5 + column * Square, 4 + wave + row * Square, Square, Square));
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(Line(Outline, 1));
    // The extra 0.8 takes in the lowered columns, so the border ends at 4 + 16.8 + 0.8 = 21.6. It
    // comes last so that the squares do not cover its inner half.
    p.drawRect(QRectF(7.5, 4, Columns * Square, Rows * Square + 0.8));
}

// A phone held upright, its screen showing a green run arrow, with the waves of its link to the
// computer at its top right: the run bar's phones' remote.
void Phone(QPainter& p)
{
    QLinearGradient body(5, 0, 19, 0);
    body.setColorAt(0, QColor(78, 80, 92));
    body.setColorAt(1, QColor(28, 28, 34));
    p.setPen(Line(Outline, 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5, 4, 14, 26), 2.5, 2.5);
    QLinearGradient glass(0, 7, 0, 25);
    glass.setColorAt(0, QColor(200, 228, 255));
    glass.setColorAt(1, QColor(120, 170, 235));
    p.setPen(Line(BlueDark, 0.8));
    p.setBrush(glass);
    p.drawRect(QRectF(7, 7, 10, 17));
    QPolygonF arrow;
    arrow << QPointF(9.5, 11) << QPointF(15, 15.5) << QPointF(9.5, 20);
    p.setPen(Line(DarkGreen, 0.8));
    p.setBrush(QColor(40, 180, 60));
    p.drawPolygon(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 152, 164));
    p.drawEllipse(QPointF(12, 27), 1.3, 1.3);
    // Two waves, the nearer one shorter, centred on the phone's top right corner.
    p.setBrush(Qt::NoBrush);
    const QPointF corner(19.5, 8.5);
    for (const qreal radius : {5.0, 9.5}) {
        p.setPen(QPen(Blue, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(corner.x() - radius, corner.y() - radius, 2 * radius, 2 * radius), 5 * 16,
                  80 * 16);
    }
}

void GreenTick(QPainter& p)
{
    QPainterPath tick;
    tick.moveTo(4, 17);
    tick.lineTo(12.5, 26);
    tick.lineTo(28, 7);
    p.setBrush(Qt::NoBrush);
    // The same path is stroked twice; the wider dark stroke leaves a rim of 1.25 units round the
    // bright one.
    p.setPen(Line(QColor(10, 90, 20), 7.5));
    p.drawPath(tick);
    p.setPen(Line(QColor(40, 180, 50), 5));
    p.drawPath(tick);
}

// The product name in light green letters with a dark shadow on a dark green ground, in 256
// colours.
QImage Banner()
{
    QImage image(205, 45, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(10, 62, 24));
    // A light line at the top and a dark one at the bottom, both one pixel inside the edge, make
    // the ground look raised.
    p.setPen(QColor(32, 104, 48));
    p.drawLine(1, 1, image.width() - 2, 1);
    p.setPen(QColor(4, 34, 12));
    p.drawLine(1, image.height() - 2, image.width() - 2, image.height() - 2);

    const QString text = QStringLiteral("Vardule");
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setItalic(true);
    // The size must satisfy both limits, an advance of at most 205 - 20 = 185 and capitals at most
    // 26 high. If none does, the font stays at 9.
    for (int pixels = 40; pixels > 8; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= image.width() - 20 && metrics.capHeight() <= 26)
            break;
    }
    const QFontMetricsF metrics(font);
    // Centring uses the height of the capitals, not ascent and descent. At 26 the baseline is (45
    // + 26) / 2 = 35.5, so the capitals span 9.5 to 35.5 with equal margins.
    const QPointF origin((image.width() - metrics.horizontalAdvance(text)) / 2,
                         (image.height() + metrics.capHeight()) / 2);
    QPainterPath word;
    word.addText(origin, font, text);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 18, 4));
    // The shadow has to be painted before the word or it would lie over the letters.
    p.drawPath(word.translated(2.5, 2.5));
    p.setBrush(QColor(150, 236, 120));
    p.setPen(QPen(QColor(30, 110, 40), 0.8));
    p.drawPath(word);
    // Painting is ended before the pixels are read for the conversion.
    p.end();
    // QPainter cannot draw on an indexed image, so the reduction to a palette comes after all
    // drawing.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

bool Save(const QDir& folder, const QString& name, const QImage& image)
{
    const QString path = folder.filePath(name);
    // The format is fixed here and does not depend on the name's suffix.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;

    const QImage stopwatch = Draw(16, Stopwatch);
    const QImage door = Draw(16, Door);
    const QImage run = Draw(32, [](QPainter& p) { RunArrows(p, QColor(40, 180, 60), DarkGreen); });
    const QImage pause = Draw(32, [](QPainter& p) { PauseBars(p, Blue, BlueDark); });
    const QImage ok = Draw(16, GreenTick);

    bool done = Save(folder, QStringLiteral("banner.png"), Banner());
    done = Save(folder, QStringLiteral("stopwatch.png"), stopwatch) && done;
    done = Save(folder, QStringLiteral("stopwatch_disabled.png"), Greyed(stopwatch)) && done;
    done = Save(folder, QStringLiteral("door.png"), door) && done;
    done = Save(folder, QStringLiteral("door_disabled.png"), Greyed(door)) && done;
    done = Save(folder, QStringLiteral("horn.png"), Draw(24, Horn)) && done;
    done = Save(folder, QStringLiteral("run.png"), run) && done;
    done = Save(folder, QStringLiteral("run_disabled.png"),
                Draw(32,
                     [](QPainter& p) {
                         RunArrows(p, QColor(176, 176, 176), QColor(120, 120, 120));
                     })) &&
           done;
    done = Save(folder, QStringLiteral("pause.png"), pause) && done;
    done =
        Save(folder, QStringLiteral("pause_disabled.png"),
             Draw(32, [](QPainter& p) { PauseBars(p, QColor(70, 70, 78), QColor(30, 30, 36)); })) &&
        done;
    done = Save(folder, QStringLiteral("beep.png"), Draw(32, Horn)) && done;
    done = Save(folder, QStringLiteral("quit.png"), Draw(32, QuitDoor)) && done;
    const QImage finish = Draw(32, FinishFlag);
    done = Save(folder, QStringLiteral("end.png"), finish) && done;
    done = Save(folder, QStringLiteral("end_disabled.png"), Greyed(finish)) && done;
    done = Save(folder, QStringLiteral("remote.png"), Draw(32, Phone)) && done;
    done = Save(folder, QStringLiteral("ok.png"), ok) && done;
    done = Save(folder, QStringLiteral("ok_disabled.png"), Greyed(ok)) && done;
    // The program's icon is its stopwatch.
    done = WriteIconSet(folder, QStringLiteral("vardule"), Stopwatch) && done;
    return done ? 0 : 1;
}
