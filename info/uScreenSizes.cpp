#include "uScreenSizes.h"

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
