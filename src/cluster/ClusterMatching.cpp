// One k-means cycle of the cluster set: building the font from the members, matching every
// cell to its nearest block, and splitting the widest clusters.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>

#include "cluster/ClusterSet.h"
#include "cluster/FontBlocks.h"

namespace {

// A bound, complete analysis whose grid the image (and so the font image) covers exactly.
bool boundTo(const CAnalysisData* analysis, const CYuvImage& image)
{
    return analysis && analysis->state >= AnalysisComplete && image.valid && BlockGrid(*analysis).fits(image);
}

// Fills block k with the mean of its members' cells, pixel by pixel, truncated toward zero;
// returns the untruncated means summed over the block in dc. The members' pixels are summed
// as integers: exact, and the same as any order of float sums of at most 65000 bytes.
void meanBlock(const Cluster& k, int number, const CYuvImage& image, CYuvImage& font, const BlockGrid& grid,
               float dc[3])
{
    int32_t sumY[CAnalysisData::kMaxCellPixels] = {};
    int32_t sumU[CAnalysisData::kMaxCellPixels] = {};
    int32_t sumV[CAnalysisData::kMaxCellPixels] = {};
    for (int m = k.memberCount - 1; m >= 0; --m) {
        const int cell = k.members[m].cell;
        const int x = grid.left(cell), y = grid.top(cell);
        for (int j = 0, p = 0; j < grid.cellH; ++j) {
            const int row = image.index(x, y + j);
            for (int i = 0; i < grid.cellW; ++i, ++p) {
                sumY[p] += image.yPlane[row + i];
                sumU[p] += image.uPlane[row + i];
                sumV[p] += image.vPlane[row + i];
            }
        }
    }
    const float count = float(k.memberCount);
    const int x = grid.left(number), y = grid.top(number);
    for (int j = 0, p = 0; j < grid.cellH; ++j) {
        const int row = font.index(x, y + j);
        for (int i = 0; i < grid.cellW; ++i, ++p) {
            const float mY = float(sumY[p]) / count, mU = float(sumU[p]) / count, mV = float(sumV[p]) / count;
            font.yPlane[row + i] = uint8_t(int(mY));
            font.uPlane[row + i] = int8_t(int(mU));
            font.vPlane[row + i] = int8_t(int(mV));
            dc[0] += mY;
            dc[1] += mU;
            dc[2] += mV;
        }
    }
}

// A block of one colour (a cluster without members keeps its centre's means).
void flatBlock(int number, const float mean[3], CYuvImage& font, const BlockGrid& grid, float dc[3])
{
    const int x = grid.left(number), y = grid.top(number);
    for (int j = 0; j < grid.cellH; ++j) {
        const int row = font.index(x, y + j);
        for (int i = 0; i < grid.cellW; ++i) {
            font.yPlane[row + i] = uint8_t(int(mean[0]));
            font.uPlane[row + i] = int8_t(int(mean[1]));
            font.vPlane[row + i] = int8_t(int(mean[2]));
            dc[0] += mean[0];
            dc[1] += mean[1];
            dc[2] += mean[2];
        }
    }
}

// Sums of Y, U and V over a block as it stands.
void blockSums(int number, const CYuvImage& font, const BlockGrid& grid, float dc[3])
{
    int32_t y = 0, u = 0, v = 0;
    const int x0 = grid.left(number), y0 = grid.top(number);
    for (int j = 0; j < grid.cellH; ++j) {
        const int row = font.index(x0, y0 + j);
        for (int i = 0; i < grid.cellW; ++i) {
            y += font.yPlane[row + i];
            u += font.uPlane[row + i];
            v += font.vPlane[row + i];
        }
    }
    dc[0] = float(y);
    dc[1] = float(u);
    dc[2] = float(v);
}

// The squared deviations of a block's pixels from the means its centre's sums give.
void blockSpread(int number, const CYuvImage& font, const BlockGrid& grid, float pixels, ClusterVector& centre)
{
    const float mY = centre.dcY / pixels, mU = centre.dcU / pixels, mV = centre.dcV / pixels;
    float acY = 0, acU = 0, acV = 0;
    const int x = grid.left(number), y = grid.top(number);
    for (int j = 0; j < grid.cellH; ++j) {
        const int row = font.index(x, y + j);
        for (int i = 0; i < grid.cellW; ++i) {
            const float dY = mY - float(font.yPlane[row + i]);
            const float dU = mU - float(font.uPlane[row + i]);
            const float dV = mV - float(font.vPlane[row + i]);
            acY += dY * dY;
            acU += dU * dU;
            acV += dV * dV;
        }
    }
    centre.acY = acY;
    centre.acU = acU;
    centre.acV = acV;
}

// Squared pixel differences of cell c of the image and block k of the font, per channel.
struct PixelDistance {
    int32_t y = 0, u = 0, v = 0;
};

// The squared difference of a cell and a block per channel. Bounded, it is given up (returning
// bound or more) as soon as the total reaches bound: most blocks of a large font are far from a
// cell, and a row or two tells. Unbounded, the row check is compiled away (MatchAll's hot path).
template <bool Bounded>
int64_t cellDistance(const CYuvImage& image, int cell, const CYuvImage& font, int block, const BlockGrid& grid,
                     int64_t bound, PixelDistance& parts)
{
    parts = PixelDistance{};
    const int cx = grid.left(cell), cy = grid.top(cell);
    const int bx = grid.left(block), by = grid.top(block);
    int64_t total = 0;
    for (int j = 0; j < grid.cellH; ++j) {
        const uint8_t* cY = image.yPlane + image.index(cx, cy + j);
        const int8_t* cU = image.uPlane + image.index(cx, cy + j);
        const int8_t* cV = image.vPlane + image.index(cx, cy + j);
        const uint8_t* bY = font.yPlane + font.index(bx, by + j);
        const int8_t* bU = font.uPlane + font.index(bx, by + j);
        const int8_t* bV = font.vPlane + font.index(bx, by + j);
        int32_t y = 0, u = 0, v = 0;
        for (int i = 0; i < grid.cellW; ++i) {
            const int dY = int(bY[i]) - int(cY[i]);
            const int dU = int(bU[i]) - int(cU[i]);
            const int dV = int(bV[i]) - int(cV[i]);
            y += dY * dY;
            u += dU * dU;
            v += dV * dV;
        }
        parts.y += y;
        parts.u += u;
        parts.v += v;
        if constexpr (Bounded) {
            total += int64_t(y) + u + v;
            if (total >= bound)
                return total;
        }
    }
    return Bounded ? total : int64_t(parts.y) + parts.u + parts.v;
}

PixelDistance comparePixels(const CYuvImage& image, int cell, const CYuvImage& font, int block, const BlockGrid& grid)
{
    PixelDistance parts;
    cellDistance<false>(image, cell, font, block, grid, 0, parts);
    return parts;
}

} // namespace

void CClusterSet::BuildFont(const CYuvImage& image, BlockDitherer* ditherer, const CClusterSet* oldFont)
{
    if (!boundTo(analysis, image) || !fontImage.Allocate(image.width, image.height)) {
        fontImage.Invalidate();
        return;
    }
    const BlockGrid grid(*analysis);
    const float pixels = float(pixelsPerCell);
    const bool oldUsable = oldFont && oldFont->fontImage.valid && oldFont->fontImage.width == fontImage.width &&
                           oldFont->fontImage.height == fontImage.height;
    for (int number = clusterCount - 1; number >= 0; --number) {
        Cluster& k = clusters[number];
        if (k.memberCount < 0)
            continue;
        float mean[3] = {0, 0, 0};
        if (k.memberCount == 0) {
            mean[0] = k.centre.dcY / pixels;
            mean[1] = k.centre.dcU / pixels;
            mean[2] = k.centre.dcV / pixels;
        }
        const int position = EnergyFind(EnergyEntry{k.totalEnergy, number});
        const int oldBlock = int(k.flags >> 6);
        const bool old = (k.flags & clusterflag::OldCharacter) && oldUsable && oldBlock < grid.blocks;
        float dc[3] = {0, 0, 0};
        if (old) {
            copyBlock(oldFont->fontImage, oldBlock, fontImage, number, grid);
        } else {
            k.centre = ClusterVector{};
            if (k.memberCount > 0)
                meanBlock(k, number, image, fontImage, grid, dc);
            else
                flatBlock(number, mean, fontImage, grid, dc);
            k.centre.dcY = dc[0];
            k.centre.dcU = dc[1];
            k.centre.dcV = dc[2];
        }
        if (ditherer) {
            const int x = grid.left(number), y = grid.top(number);
            ditherer->ditherBlock(fontImage, x, y, x + grid.cellW, y + grid.cellH);
            blockSums(number, fontImage, grid, dc);
            k.centre = ClusterVector{dc[0], dc[1], dc[2], 0, 0, 0};
        } else if (old) {
            continue;   // an old character keeps its centre and energies
        }
        k.dcEnergy = std::fabs(k.centre.dcY) + 0.75f * (std::fabs(k.centre.dcU) + std::fabs(k.centre.dcV));
        blockSpread(number, fontImage, grid, pixels, k.centre);
        k.totalEnergy = std::sqrt(k.centre.acY + k.centre.acU + k.centre.acV) * sqrtPixels + k.dcEnergy;
        const EnergyEntry entry{k.totalEnergy, number};
        if (position < 0)
            EnergyInsert(entry);   // refused once the index holds maxClusters entries
        else if (energyIndex[position].energy != k.totalEnergy)
            EnergyMove(position, entry);
    }
    fontImage.MarkValid();
}

MatchStats CClusterSet::MatchAll(const CYuvImage& image, bool dropEmpty)
{
    MatchStats s;
    // Without clusters no cell could ever be placed; without the bound grid no block compared.
    if (energyCount != clusterCount || clusterCount == 0 || !boundTo(analysis, image) ||
        !BlockGrid(*analysis).fits(fontImage) || cellCount != analysis->cellCount())
        return s;
    const BlockGrid grid(*analysis);
    s.potential = clusterCount * cellCount;
    EmptyMemberLists();

    const float pixels = float(pixelsPerCell);
    const float ratio = float(maxClusters) / float(clusterCount);
    const float goodEnough = std::sqrt(ratio) * pixels;
    float window = 7.0f * pixels * std::pow(pixels, 0.2f) * std::pow(ratio, 0.75f);

    for (int c = cellCount - 1; c >= 0; --c) {
        CellStats& cell = analysis->cell(c);
        const float energy = cell.totalEnergy;
        const int start = EnergySearch(energy, -1);
        float u = window, v = window;
        int bestCluster = -1;
        float bestEstimate = 1e20f, bestDistance = 1e20f;
        ClusterVector bestVector{};

        enum class Next { Go, EndDirection, EndSearch };
        const auto visit = [&](int position) {
            const int number = energyIndex[position].cluster;
            const Cluster& k = clusters[number];
            if (std::fabs(energy - k.totalEnergy) >= u)
                return Next::EndDirection;   // energies only move further away
            ++s.done;
            const float dY = float(cell.y.sum) - k.centre.dcY;
            const float dU = float(cell.u.sum) - k.centre.dcU;
            const float dV = float(cell.v.sum) - k.centre.dcV;
            const float estimate = std::fabs(dY) + 0.75f * (std::fabs(dU) + std::fabs(dV)) +
                                   std::sqrt(0.65f * std::fabs(cell.y.deviation - k.centre.acY) +
                                             std::fabs(cell.u.deviation - k.centre.acU) +
                                             std::fabs(cell.v.deviation - k.centre.acV)) *
                                       sqrtPixels;
            if (0.65f * estimate >= bestEstimate)
                return Next::Go;
            ++s.slow;
            const bool far = estimate >= bestEstimate;
            if (far)
                ++s.far;
            const PixelDistance p = comparePixels(image, c, fontImage, number, grid);
            const float sY = float(p.y), sU = float(p.u), sV = float(p.v);
            const float distance = std::sqrt(sY + sU + sV) * sqrtPixels;
            if (distance < bestDistance) {
                ++s.better;
                if (far)
                    ++s.farBetter;
                bestDistance = distance;
                bestEstimate = estimate;
                bestCluster = number;
                bestVector = ClusterVector{dY, dU, dV, sY, sU, sV};
                if (distance < goodEnough)
                    return Next::EndSearch;
            }
            return Next::Go;
        };

        for (;;) {
            Next next = Next::Go;
            for (int position = start; position < energyCount; ++position)
                if ((next = visit(position)) != Next::Go)
                    break;
            if (next != Next::EndSearch)
                for (int position = start - 1; position >= 0; --position)
                    if ((next = visit(position)) != Next::Go)
                        break;
            if (bestCluster >= 0)
                break;
            ++s.retries;
            u *= 1.1f;
            v *= 1.025f;
        }
        window = v;   // the widened window carries over to the following cells
        cell.flags &= clusterflag::KeptOnLeaving;
        AddCell(c, bestCluster, &bestVector);
    }

    if (dropEmpty)
        for (int number = clusterCount - 1; number >= 0; --number)
            if (clusters[number].memberCount == 0) {
                DeleteCluster(number);
                ++s.dropped;
            }
    s.cells = cellCount;
    s.passes = 1;
    return s;
}


void CClusterSet::EmptyMemberLists()
{
    for (int number = clusterCount - 1; number >= 0; --number) {
        Cluster& k = clusters[number];
        if (k.memberCount < 0)
            continue;
        k.memberCount = 0;
        k.distortion = 0;
        k.nearest = -1;
        k.farthest = -1;
        k.farthestDistance = 0;
        k.flags &= ~uint32_t(clusterflag::Member | clusterflag::Shown);
    }
}

int CClusterSet::RefineFont(const CYuvImage& image, int passes, const CClusterSet* oldFont, PassObserver* observer)
{
    return SearchFont(image, FontSearch{passes, 0}, oldFont, observer).passes;
}

int CClusterSet::Split(int limit)
{
    if (clusterCount >= maxClusters || !analysis || analysis->state < AnalysisComplete ||
        cellCount != analysis->cellCount())
        return 0;
    int candidates = 0;
    for (int number = clusterCount - 1; number >= 0; --number)
        if (clusters[number].memberCount > 1 && clusters[number].farthestDistance > 0)
            ++candidates;
    int n = std::min(candidates, maxClusters - clusterCount);
    if (limit >= 0)
        n = std::min(n, limit);
    if (n <= 0)
        return 0;

    for (int c = cellCount - 1; c >= 0; --c)
        analysis->cell(c).flags &= clusterflag::KeptOnLeaving;
    for (int number = clusterCount - 1; number >= 0; --number)
        clusters[number].flags &= ~uint32_t(clusterflag::Shown);

    const int before = clusterCount;
    int made = 0;
    for (int round = 0; round < n; ++round) {
        int widest = -1;
        float widestDistance = 0;
        for (int number = before - 1; number >= 0; --number) {
            const Cluster& k = clusters[number];
            if (k.memberCount > 1 && k.farthestDistance > widestDistance) {
                widest = number;
                widestDistance = k.farthestDistance;
            }
        }
        if (widest < 0)
            break;
        Cluster& k = clusters[widest];
        const float threshold = (k.members[k.nearest].distance + k.farthestDistance) * 0.5f;
        // The farthest member's own sums, with its AC values as stored.
        ClusterVector centre = k.farthestVector;
        centre.dcY += k.centre.dcY;
        centre.dcU += k.centre.dcU;
        centre.dcV += k.centre.dcV;
        const int farthestCell = k.members[k.farthest].cell;
        RemoveCell(farthestCell, widest);
        k.flags |= clusterflag::Shown;
        const int fresh = NewCluster(centre, -1);
        if (fresh < 0)
            continue;
        ++made;
        AddCell(farthestCell, fresh, nullptr);
        clusters[fresh].flags |= clusterflag::Shown;
        for (int m = k.memberCount - 1; m >= 0; --m) {
            const MemberEntry member = k.members[m];
            if (member.distance > threshold &&
                EstimateDistance(analysis->cell(member.cell), clusters[fresh].centre) < member.distance) {
                RemoveCell(member.cell, widest);
                AddCell(member.cell, fresh, nullptr);
            }
        }
    }
    return made;
}
