/*
 * Finds rows in a table of screen sizes, replacing an index out of range by the fallback row, and
 * works out a size for a full-width screen.
 */
#include "uScreenSizes.h"

#include <algorithm>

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
    const int width = std::max(screenWidth, 64);
    // A width of 1920 gives 1916 / 53 = 36 units, with a margin of (1918 - 1908) / 2 = 5.
    int unit = std::max(1, (width - 4) / 53);
    const auto gauge = [](int u) { return (25 * u + 3) / 6; };
    while (unit > 1 && 16 * unit + gauge(unit) + 5 > heightAvailable)
        --unit;
    return {width, FullWidthScreenSizeName, unit, (width - 2 - 53 * unit) / 2, gauge(unit)};
}
