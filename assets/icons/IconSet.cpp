/*
 * Renders one drawing as an SVG and as a PNG for each configured size. WriteIconSet calls the
 * drawing anew for each file, so it must paint the same picture every time and stay within the
 * 32-unit grid.
 */
#include "IconSet.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

namespace {

constexpr int Grid = 32;

// The sizes of the PNG icons, as the build lists them.
constexpr int IconSizes[] = {VARDULE_ICON_SIZES};

QImage DrawPng(int size, const TIconDrawing& drawing)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Turns grid units into pixels: at size 48 the factor is 1.5, so grid point 16 lands at 24,
    // still the centre.
    painter.scale(size / double(Grid), size / double(Grid));
    drawing(painter);
    return image;
}

bool WriteSvg(const QString& path, const QString& title, const TIconDrawing& drawing)
{
    // The drawing's grid is the SVG's view box, so the icon scales to any size.
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setTitle(title);
    generator.setSize(QSize(Grid, Grid));
    generator.setViewBox(QRect(0, 0, Grid, Grid));
    // Declared after the generator, so it is destroyed first and never outlives the device it
    // paints on.
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter);
    return painter.end();
}

} // namespace

bool WriteIconSet(const QDir& folder, const QString& name, const TIconDrawing& drawing)
{
    // A failed file only clears this flag; the remaining files are still written.
    bool done = true;
    const QString svg = folder.filePath(name + QLatin1String(".svg"));
    if (!WriteSvg(svg, name, drawing)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg));
        done = false;
    }
    for (const int size : IconSizes) {
        const QString png = folder.filePath(name + QLatin1Char('-') + QString::number(size) +
                                            QLatin1String(".png"));
        if (!DrawPng(size, drawing).save(png, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
            done = false;
        }
    }
    return done;
}
