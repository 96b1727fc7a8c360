#pragma once

#include "RunTool.h"
#include "uBoxNumber.h"
#include "uScreenSizes.h"
#include "uWatchChrono.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <array>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The time a real Vardule's display shows, read off the screen of the X server DISPLAY names.
// For targets that link vardule_display.

// The layout of a display window as big as `window`: one of the fixed sizes, or the full-width
// size of that width whose height is the window's.
inline TWatchLayout LayoutOf(QSize window)
{
    const int fixed = ScreenSizeOfWidth(window.width());
    if (fixed >= 0 && WatchLayout(ScreenSizes[size_t(fixed)]).Window.size() == window)
        return WatchLayout(ScreenSizes[size_t(fixed)]);
    return WatchLayout(FullWidthSize(window.width(), window.height()));
}

// The colour the digits are lit in: lime as a run goes, amber in its last minutes, red past its
// end.
enum class TDigitColour
{
    None, // no segment lit
    Lime,
    Amber,
    Red,
};

inline TDigitColour DigitColourOf(const QColor& colour)
{
    if (colour.blue() >= 100)
        return TDigitColour::None;
    if (colour.green() > 200 && colour.red() < 100)
        return TDigitColour::Lime;
    if (colour.red() > 200)
        return colour.green() > 120 ? TDigitColour::Amber : TDigitColour::Red;
    return TDigitColour::None;
}

// The centre of segment s of digit k on a display's picture.
inline QPoint SegmentCentre(const TWatchLayout& layout, size_t k, size_t s)
{
    const int u = layout.Unit;
    const TSegmentPlace& place = SegmentPlaces[s];
    const QPoint centre = place.Kind == TSegmentKind::Horizontal
                              ? QPoint(place.X * u + 4 * u, place.Y * u + u)
                              : QPoint(place.X * u + u, place.Y * u + 7 * u / 2);
    return layout.Digits[k].topLeft() + centre;
}

// The colour of the display's lit segments; None when none is lit (during the end's flash).
inline TDigitColour ShownColour(const QImage& picture)
{
    const TWatchLayout layout = LayoutOf(picture.size());
    for (size_t k = 0; k < layout.Digits.size(); ++k) {
        for (size_t s = 0; s < SegmentPlaces.size(); ++s) {
            const TDigitColour colour =
                DigitColourOf(picture.pixelColor(SegmentCentre(layout, k, s)));
            if (colour != TDigitColour::None)
                return colour;
        }
    }
    return TDigitColour::None;
}

// The time the display shows, read from its picture segment by segment, in seconds, whatever
// colour its digits are lit in; -1 when a digit is no figure.
inline int ShownSeconds(const QImage& picture)
{
    const TWatchLayout layout = LayoutOf(picture.size());
    std::array<int, 6> digits{};
    for (size_t k = 0; k < digits.size(); ++k) {
        quint8 mask = 0;
        for (size_t s = 0; s < SegmentPlaces.size(); ++s) {
            const QColor colour = picture.pixelColor(SegmentCentre(layout, k, s));
            if (DigitColourOf(colour) != TDigitColour::None)
                mask |= quint8(1u << s);
        }
        const auto* found = std::find(SegmentMasks.begin(), SegmentMasks.end(), mask);
        if (found == SegmentMasks.end())
            return -1;
        digits[k] = int(found - SegmentMasks.begin());
    }
    return (digits[0] * 10 + digits[1]) * 3600 + (digits[2] * 10 + digits[3]) * 60 +
           digits[4] * 10 + digits[5];
}

// The picture of one window (an X window id as xdotool gives it), read from the window itself:
// where the X server has no picture of its root, as Xwayland under GNOME Shell or KWin.
inline QImage ShotOf(const QString& window)
{
    const QString path = QDir::temp().filePath(u"vardule-window-%1.png"_s.arg(getpid()));
    Run(u"import"_s, {u"-window"_s, window, path});
    QImage picture(path);
    QFile::remove(path);
    return picture;
}

inline QImage Shot(const QRect& area)
{
    const QString path = QDir::temp().filePath(u"vardule-screens-%1.png"_s.arg(getpid()));
    Run(u"import"_s, {u"-window"_s, u"root"_s, path});
    QImage whole(path);
    QFile::remove(path);
    return whole.copy(area);
}
