// Draws vavedav's pictures and its icon into the folder given as the only argument.
#include "IconSet.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor Purple(128, 0, 128);
const QColor Navy(0, 0, 128);
const QColor SkyBlue(135, 206, 235);

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the places nobody draws on
    // would show garbage instead of transparency.
    image.fill(Qt::transparent);
    return image;
}

// The largest font of the family, at most `pixels` high, whose text fits `width`.
QFont FittingFont(const QString& family, int pixels, bool bold, bool italic, const QString& text,
                  int width)
{
    QFont font(family);
    font.setBold(bold);
    font.setItalic(italic);
    // Sizes are tried downwards one pixel at a time and the first that fits is kept. The smallest
    // tried is 7: a text still too wide there comes back at 7 and overflows. With `pixels` at 6 or
    // less no size is set at all.
    for (; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

// Centres the text in box and paints it as outlines rather than glyphs, so that a halo can be
// stroked round the letters. An invalid halo colour means none.
void DrawWord(QPainter& painter, const QRect& box, const QFont& font, const QString& text,
              const QColor& colour, const QColor& halo)
{
    QPainterPath path;
    const QFontMetrics metrics(font);
    const qreal x = box.x() + (box.width() - metrics.horizontalAdvance(text)) / 2.0;
    // The baseline that leaves equal space above and below. With a height of 43, an ascent of 19
    // and a descent of 4 it falls at 29, so the text spans 10 to 33.
    const qreal y = box.y() + (box.height() + metrics.ascent() - metrics.descent()) / 2.0;
    path.addText(QPointF(x, y), font, text);
    painter.setRenderHint(QPainter::Antialiasing);
    // The halo goes first: its stroke straddles the outline, and the fill then covers the inner
    // half, leaving about 1.25 pixels showing outside the letters.
    if (halo.isValid()) {
        painter.setPen(QPen(halo, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path);
}

QImage Background()
{
    // No alpha channel and no clearing are needed, as the gradient covers the whole image.
    QImage image(193, 109, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, SkyBlue);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QImage Title()
{
    QImage image = Blank(98, 38);
    QPainter painter(&image);
    const QString text = QStringLiteral("vavedav");
    // The 6 pixels held back leave 3 on each side for the halo and the italic slant.
    const QFont font =
        FittingFont(QStringLiteral("Times New Roman"), 34, true, true, text, image.width() - 6);
    DrawWord(painter, image.rect(), font, text, Purple, Qt::white);
    return image;
}

// The publisher's blue plate: a rounded frame with a light rim.
void Plate(QPainter& painter, const QRectF& frame)
{
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    gradient.setColorAt(0, QColor(40, 60, 170));
    gradient.setColorAt(1, Navy);
    painter.setPen(QPen(QColor(200, 215, 255), 1.5));
    painter.setBrush(gradient);
    painter.drawRoundedRect(frame, 8, 8);
}

// A small emblem: a ring with a hand, as on a clock face.
void ClockEmblem(QPainter& painter, const QPointF& centre)
{
    // With its pen the ring reaches 13.25 from the centre, which callers must leave free.
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 12, 12);
    painter.drawLine(centre, centre + QPointF(0, -8));
    painter.drawLine(centre, centre + QPointF(6, 0));
}

// The program's icon, in a 32 x 32 grid: the emblem on the plate of the publisher's logo.
void Icon(QPainter& painter)
{
    Plate(painter, QRectF(1, 1, 30, 30));
    ClockEmblem(painter, QPointF(16, 16));
}

QImage Logo()
{
    QImage image = Blank(118, 43);
    QPainter painter(&image);
    // Plate and ClockEmblem count on the caller for smooth edges; DrawWord sets this itself, but
    // too late for them.
    painter.setRenderHint(QPainter::Antialiasing);
    // The rim's pen reaches 0.75 outside the frame, so without this inset it would be cut off.
    Plate(painter, QRectF(image.rect()).adjusted(1, 1, -1, -1));
    ClockEmblem(painter, QPointF(20, 21.5));

    const QString name = QStringLiteral(VARDULE_MAKER);
    const QFont font = FittingFont(QStringLiteral("Arial"), 20, true, false, name, 78);
    // The box starts at 36, clear of the emblem, whose ring ends at 33.25.
    DrawWord(painter, QRect(36, 0, 80, 43), font, name, Qt::white, QColor());
    return image;
}

QImage ResetPicture()
{
    // The opaque gradient overwrites every pixel, so this image can skip Blank.
    QImage image(115, 14, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(224, 242, 255));
    gradient.setColorAt(1, QColor(160, 208, 240));
    painter.fillRect(image.rect(), gradient);
    const QString text = QStringLiteral("Zéro !");
    const QFont font = FittingFont(QStringLiteral("Arial"), 13, true, false, text, 111);
    DrawWord(painter, image.rect(), font, text, Purple, QColor());
    return image;
}

QImage ButtonPicture(const QString& text, const QColor& colour)
{
    QImage image = Blank(81, 25);
    QPainter painter(&image);
    const QFont font = FittingFont(QStringLiteral("Arial"), 16, true, false, text, 77);
    DrawWord(painter, image.rect(), font, text, colour, QColor());
    return image;
}

bool Save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    // The format follows the file's suffix. Quality 92 is for the JPEG; -1 leaves the others at
    // Qt's default.
    if (image.save(path, nullptr, name.endsWith(QLatin1String(".jpg")) ? 92 : -1))
        return true;
    std::fprintf(stderr, "vavedav_make_pictures: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts need this object to exist first. It also removes Qt's own options from argc, so the
    // check below counts only what remains.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vavedav_make_pictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = Save(Background(), folder, QStringLiteral("fond.jpg"));
    // Save stands before `&& ok` so that it runs even after a failure: the remaining pictures are
    // still written, and the exit status is 1 if one failed.
    ok = Save(Title(), folder, QStringLiteral("titre.png")) && ok;
    ok = Save(Logo(), folder, QStringLiteral("logo.png")) && ok;
    ok = Save(ResetPicture(), folder, QStringLiteral("zero.png")) && ok;
    ok = Save(ButtonPicture(QStringLiteral("Mémoriser"), Navy), folder,
              QStringLiteral("memoriser.png")) &&
         ok;
    ok = Save(ButtonPicture(QStringLiteral("Copier P.P."), Navy), folder,
              QStringLiteral("copier.png")) &&
         ok;
    ok = Save(ButtonPicture(QStringLiteral("Quitter"), QColor(150, 0, 0)), folder,
              QStringLiteral("quitter.png")) &&
         ok;
    ok = WriteIconSet(folder, QStringLiteral("vavedav"), Icon) && ok;
    return ok ? 0 : 1;
}
