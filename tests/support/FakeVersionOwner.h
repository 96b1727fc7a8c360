#pragma once

#include "uInfoVersion.h"

// The owner version data asks whether the program is a pre-release: here whatever the test sets.
struct TFakeVersionOwner : TVersionOwner
{
    bool beta = false;
    bool Beta() const override { return beta; }
};
