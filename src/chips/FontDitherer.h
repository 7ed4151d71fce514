#pragma once
// Font blocks dithered onto a chip's palette: the chips layer's side of the cluster set's
// dithered font.

#include "chips/Ditherer.h"
#include "cluster/ClusterSet.h"

class FontDitherer final : public BlockDitherer {
public:
    FontDitherer(ChipPalette& chip, float strengthY, float strengthU, float strengthV)
        : chip_(chip), strengthY_(strengthY), strengthU_(strengthU), strengthV_(strengthV)
    {
    }

    // Halves the block's luma and dithers it with closed left and top edges, no colour list.
    void ditherBlock(CYuvImage& font, int left, int top, int right, int bottom) override;

private:
    ChipPalette& chip_;
    float strengthY_, strengthU_, strengthV_;
    Ditherer ditherer_;
    bool ready_ = false;
};
