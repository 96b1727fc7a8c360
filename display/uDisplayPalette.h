#pragma once

#include <QColor>
#include <array>

// The stopwatch display's colours, each named by what it paints. Every part of the display takes
// its colours from here, so that the picture the class sees is decided in one place.
namespace DisplayPalette {

// The seven-segment digits: lit segments with a black rim, on a black box.
inline constexpr QRgb DigitGround = 0xFF000000;
inline constexpr QRgb SegmentLit = 0xFF00FF00;
// The lit segments when the warning time is reached (amber) and once the time is past (red).
inline constexpr QRgb SegmentWarning = 0xFFFFB000;
inline constexpr QRgb SegmentOvertime = 0xFFFF0000;
inline constexpr QRgb SegmentRim = 0xFF000000;
// The ground a segment's picture is drawn on and then cut out of. It must be none of the
// segment's own colours, or parts of the segment would be cut out with it.
inline constexpr QRgb SegmentKey = 0xFFFF00FF;

// The panel behind the digits and the dots of its two colons.
inline constexpr QRgb PanelGround = 0xFF000000;
inline constexpr QRgb ColonDot = 0xFFFF0000;
inline constexpr QRgb ColonRim = 0xFF000000;

// The gauge: its frame, its unfilled area until its owner sets one, and the bar's colour by
// quarter of the run (green, lime, yellow, red) and when full (red).
inline constexpr QRgb GaugeFrame = 0xFF000000;
inline constexpr QRgb GaugeGround = 0xFFFFFFFF;
inline constexpr std::array<QRgb, 5> GaugeBands{0xFF008000, 0xFF00FF00, 0xFFFFFF00, 0xFFFF0000,
                                                0xFFFF0000};
// The stripes across the bar in the warning phase: black, so that they still show on a
// greyscale picture, where the bands' colours may all look alike.
inline constexpr QRgb GaugeHatch = 0xFF000000;
// The percentage's glyphs and their ground. They are laid over the gauge by exclusive-or: under
// the glyphs each pixel shows its complement, and the ground changes nothing, so it must be black.
inline constexpr QRgb PercentGlyph = 0xFFFFFFFF;
inline constexpr QRgb PercentGround = 0xFF000000;

// A picture control's ground before its owner draws on it.
inline constexpr QRgb PictureBlank = 0xFFFFFFFF;
// The text colour the display's window hands its children.
inline constexpr QRgb WindowText = 0xFFFFFFFF;

// The desktop's button face, from the application's palette: the display window's margins around
// and between its parts, and the gauge's unfilled area on the display.
QColor Margin();

} // namespace DisplayPalette
