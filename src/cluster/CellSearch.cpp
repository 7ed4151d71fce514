#include "cluster/AnalysisData.h"

namespace {

// One channel's part of the score: the squared distance of the sum from the target plus a
// weighted spread. In float, because a 256-pixel cell's sums reach 255 * 256, whose square
// does not fit 32 bits.
float channelScore(float sum, float target, float deviation, float spreadWeight)
{
    const float d = sum - target;
    return d * d + spreadWeight * deviation;
}

} // namespace

CellPosition FindNearestCell(const CAnalysisData& analysis, float targetY, float targetU, float targetV, bool useY,
                             bool useU, bool useV)
{
    CellPosition found;
    const int cols = analysis.cols();
    float best = 1e20f;
    for (int i = analysis.cellCount() - 1; i >= 0; --i) {
        const CellStats& c = analysis.cell(i);
        const float y = useY ? channelScore(float(c.y.sum), targetY, c.y.deviation, 3) : 0;
        const float u = useU ? channelScore(float(c.u.sum), targetU, c.u.deviation, 2) : 0;
        const float v = useV ? channelScore(float(c.v.sum), targetV, c.v.deviation, 2) : 0;
        const float score = y + (u + v) * 0.33333334f;
        // Strictly lower replaces: among equal scores the highest index, met first, stays.
        if (score < best) {
            best = score;
            found.col = i % cols;
            found.row = i / cols;
        }
    }
    return found;
}
