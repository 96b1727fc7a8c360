#pragma once

#include "TempConfigHome.h"
#include "uConfig.h"

// A real Config over a settings file in a private configuration folder, for the object's life.
class TempConfig
{
public:
    explicit TempConfig(int screenWidth = 1024)
        : FInstance(FHome.Environment(u"Vardule"_s, screenWidth))
    {}

    const TempConfigHome& Home() const { return FHome; }

private:
    TempConfigHome FHome; // first made, last gone: the folder outlives the settings
    TConfigInstance FInstance;
};
