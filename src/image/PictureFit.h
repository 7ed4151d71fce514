#pragma once
// How an import keeps the picture's shape on an output of its own size: the crop that cuts the
// picture to the output's proportions, or the smaller grid it fills inside the output with the
// rest black. Proportions are those the target display shows: a target pixel is outPixel as
// wide as it is high.

#include "image/ImportSettings.h"

struct FitPlan {
    ImportSettings settings;   // what the import is given
    // Pad: where the imported grid sits in the output, in cells; 0 otherwise.
    int padLeft = 0, padTop = 0;
    int outCols = 0, outRows = 0;   // the output's grid; 0 when nothing is padded
};

// The plan for a picture of width x height pixels. Stretch, an output that follows the picture
// on a side, or a picture of no size is imported as the settings say.
FitPlan planFit(const ImportSettings& settings, int width, int height);
