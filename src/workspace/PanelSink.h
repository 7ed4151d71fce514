#pragma once
// What a dialog panel below the GUI tells its front end: a control it wrote (a box's text, a
// slider's position) and the error beep. Either may be left empty.

#include <functional>

struct PanelSink {
    std::function<void(int id)> changed;
    std::function<void(int frequency, int milliseconds)> beep;

    void tellChanged(int id) const
    {
        if (changed)
            changed(id);
    }
    void tellBeep(int frequency, int milliseconds) const
    {
        if (beep)
            beep(frequency, milliseconds);
    }
};

// The error beep of a refused number.
inline constexpr int kRefusalBeepHz = 3000;
inline constexpr int kRefusalBeepMs = 100;
