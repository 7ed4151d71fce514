#pragma once
// A colour-limit host that agrees to everything, shows nothing and gives fixed strengths.

#include <string>

#include "chips/ColourLimit.h"

struct QuietHost : ColourLimitHost {
    float y = 0.8f, u = 0.7f, v = 0.75f;
    void removeSelection() override {}
    void strengths(float& ys, float& us, float& vs) override
    {
        ys = y;
        us = u;
        vs = v;
    }
    void passOneDone(const CYuvImage&, const std::string&) override {}
    bool progress(int, int) override { return true; }
};
