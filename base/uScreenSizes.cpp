#include "uScreenSizes.h"

#include <algorithm>

namespace {
// The gauge's height for a unit: 25u/6, rounded to the nearest pixel.
constexpr int GaugeHeightOf(int unit)
{
    return (25 * unit + 3) / 6;
}

constexpr int DisplayHeightOf(int unit)
{
    return DisplayHeight(unit, GaugeHeightOf(unit));
}
} // namespace

int ScreenSizeRow(int userScreenSize)
{
    if (userScreenSize < 0 || userScreenSize >= int(ScreenSizes.size()))
        return FallbackScreenSize;
    return userScreenSize;
}

const TScreenSize& ScreenSizeAt(int userScreenSize)
{
    return ScreenSizes[size_t(ScreenSizeRow(userScreenSize))];
}

int ScreenSizeOfWidth(int screenWidth)
{
    for (size_t i = 0; i < ScreenSizes.size(); ++i) {
        if (ScreenSizes[i].Width == screenWidth)
            return int(i);
    }
    return -1;
}

TScreenSize FullWidthSize(int screenWidth, int heightAvailable)
{
    const int width = std::max(screenWidth, FullWidthMinimum);
    // The panel is the width less the window's edges; the boxes leave their margin on either side.
    const int panel = width - 2 * DisplayEdge;
    int unit = std::max(1, (panel - 2 * FullWidthDigitMargin) / DigitsWidthUnits);
    while (unit > 1 && DisplayHeightOf(unit) > heightAvailable)
        --unit;
    const int spare = panel - DigitsWidthUnits * unit;
    return {width, FullWidthScreenSizeName, unit, (spare + 1) / 2, GaugeHeightOf(unit)};
}
