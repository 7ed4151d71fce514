#pragma once
// A colour-limit host that agrees to everything and shows nothing.

#include <string>

#include "chips/ColourLimit.h"

struct QuietHost : ColourLimitHost {
    void passOneDone(const CYuvImage&, const std::string&) override {}
    bool progress(int, int) override { return true; }
};
