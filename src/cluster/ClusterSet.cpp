#include "cluster/ClusterSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "cluster/FontBlocks.h"

namespace {

constexpr int kGrowStep = 32;

// Replaces a slot's storage by a larger array; the first `keep` entries survive.
bool growStorage(Cluster& k, int needed, int keep)
{
    const int capacity = std::max(needed, k.capacity + kGrowStep);
    MemberEntry* grown = new (std::nothrow) MemberEntry[size_t(capacity)];
    if (!grown)
        return false;
    if (keep > 0)
        std::memcpy(grown, k.members, sizeof(MemberEntry) * size_t(keep));
    delete[] k.members;
    k.members = grown;
    k.capacity = capacity;
    return true;
}

// Everything of a cluster except its member storage.
void copyFields(Cluster& to, const Cluster& from)
{
    MemberEntry* const members = to.members;
    const int32_t capacity = to.capacity;
    to = from;
    to.members = members;
    to.capacity = capacity;
}

void markUnused(Cluster& k)
{
    k.memberCount = -1;
    k.flags &= ~uint32_t(8);
}

} // namespace

CClusterSet::CClusterSet()
{
    for (EnergyEntry& e : energyIndex)
        e = EnergyEntry{0, -1};
}

CClusterSet::~CClusterSet()
{
    for (Cluster& k : clusters)
        delete[] k.members;
}

ClusterVector CClusterSet::DifferenceVector(const CellStats& cell, const ClusterVector& centre) const
{
    ClusterVector d;
    d.dcY = float(cell.y.sum) - centre.dcY;
    d.dcU = float(cell.u.sum) - centre.dcU;
    d.dcV = float(cell.v.sum) - centre.dcV;
    d.acY = std::max(cell.y.deviation, centre.acY);
    d.acU = std::max(cell.u.deviation, centre.acU);
    d.acV = std::max(cell.v.deviation, centre.acV);
    return d;
}

float CClusterSet::VectorDistance(const ClusterVector& d) const
{
    return std::sqrt(d.acY + d.acU + d.acV) * sqrtPixels + 0.75f * (std::fabs(d.dcU) + std::fabs(d.dcV)) +
           std::fabs(d.dcY);
}

float CClusterSet::EstimateDistance(const CellStats& cell, const ClusterVector& centre) const
{
    return VectorDistance(DifferenceVector(cell, centre));
}

int CClusterSet::ComputeCellEnergies(CAnalysisData& data)
{
    if (data.state < AnalysisComplete || data.cellCount() == 0 || data.cellCount() != cellCount ||
        data.cellW * data.cellH != pixelsPerCell)
        return 2;
    analysis = &data;
    const float root = std::sqrt(float(pixelsPerCell));
    for (int i = data.cellCount() - 1; i >= 0; --i) {
        CellStats& c = data.cell(i);
        c.dcEnergy = float(std::abs(int(c.y.sum))) + 0.75f * float(std::abs(int(c.u.sum)) + std::abs(int(c.v.sum)));
        c.totalEnergy = std::sqrt(c.y.deviation + c.u.deviation + c.v.deviation) * root + c.dcEnergy;
    }
    return 0;
}

// Unbinds after a failed allocation of the font image: with no font and no analysis, no
// cluster is left that could point at either.
static void dropEverything(CClusterSet& set)
{
    for (int k = set.clusterCount - 1; k >= 0; --k)
        markUnused(set.clusters[k]);
    set.clusterCount = 0;
    set.energyCount = 0;
    set.analysis = nullptr;
    set.totalPixels = 0;
    set.pixelsPerCell = 0;
    set.cellCount = 0;
    set.sqrtPixels = 0;
}

static void clearFont(CYuvImage& font)
{
    const size_t n = size_t(font.width) * size_t(font.height);
    if (n != 0) {
        std::memset(font.yPlane, 0, n);
        std::memset(font.uPlane, 0, n);
        std::memset(font.vPlane, 0, n);
    }
    font.Invalidate();
}

int CClusterSet::Bind(CAnalysisData& data, const CYuvImage& image)
{
    if (data.state < AnalysisComplete || data.cellCount() == 0 || !image.valid || image.width != data.cols() * data.cellW ||
        image.height != data.rows() * data.cellH)
        return 2;
    analysis = &data;
    if (!fontImage.Allocate(image.width, image.height)) {
        dropEverything(*this);
        return 1;
    }
    pixelsPerCell = data.cellW * data.cellH;
    cellCount = data.cellCount();
    totalPixels = cellCount * pixelsPerCell;
    sqrtPixels = std::sqrt(float(pixelsPerCell));
    ComputeCellEnergies(data);
    clearFont(fontImage);
    for (int k = clusterCount - 1; k >= 0; --k)
        markUnused(clusters[k]);
    clusterCount = 0;
    energyCount = 0;
    return 0;
}

int CClusterSet::Rebind(CAnalysisData& data)
{
    if (data.state < AnalysisComplete || data.cellCount() == 0 || cellCount < data.cellCount())
        return 2;
    // Members must still name cells of the new grid.
    const int newCells = data.cellCount();
    for (int k = clusterCount - 1; k >= 0; --k) {
        const Cluster& c = clusters[k];
        for (int m = c.memberCount - 1; m >= 0; --m)
            if (c.members[m].cell >= newCells)
                return 2;
        if (c.seedCell >= newCells)
            return 2;
    }
    analysis = &data;
    if (!fontImage.Allocate(data.cols() * data.cellW, data.rows() * data.cellH)) {
        dropEverything(*this);
        return 1;
    }
    pixelsPerCell = data.cellW * data.cellH;
    cellCount = newCells;
    totalPixels = cellCount * pixelsPerCell;
    sqrtPixels = std::sqrt(float(pixelsPerCell));
    ComputeCellEnergies(data);
    clearFont(fontImage);
    energyCount = 0;
    return 0;
}

void CClusterSet::CopyFrom(const CClusterSet& other)
{
    if (&other == this)
        return;
    clusterCount = std::min(other.clusterCount, kCapacity);
    maxClusters = std::min(other.maxClusters, kCapacity);
    for (int k = kCapacity - 1; k >= clusterCount; --k)
        markUnused(clusters[k]);
    for (int k = clusterCount - 1; k >= 0; --k) {
        Cluster& to = clusters[k];
        const Cluster& from = other.clusters[k];
        if (to.capacity < from.capacity && !growStorage(to, from.capacity, 0)) {
            markUnused(to);
            continue;
        }
        copyFields(to, from);
        if (from.memberCount > 0)
            std::memcpy(to.members, from.members, sizeof(MemberEntry) * size_t(from.memberCount));
    }
    energyCount = 0;
    for (int i = 0; i < other.energyCount && i < kCapacity; ++i) {
        const EnergyEntry& e = other.energyIndex[i];
        if (e.cluster >= 0 && e.cluster < clusterCount && clusters[e.cluster].memberCount >= 0)
            energyIndex[energyCount++] = e;
    }
    analysis = other.analysis;
    if (analysis && analysis->state != AnalysisEmpty && analysis->cellCount() != 0) {
        const int w = analysis->cols() * analysis->cellW;
        const int h = analysis->rows() * analysis->cellH;
        pixelsPerCell = analysis->cellW * analysis->cellH;
        cellCount = analysis->cellCount();
        totalPixels = cellCount * pixelsPerCell;
        sqrtPixels = std::sqrt(float(pixelsPerCell));
        if (!fontImage.Allocate(w, h))
            return;
        if (other.fontImage.valid && other.fontImage.width == w && other.fontImage.height == h)
            fontImage.CopyFrom(other.fontImage);
        else
            clearFont(fontImage);
    } else {
        totalPixels = other.totalPixels;
        pixelsPerCell = other.pixelsPerCell;
        cellCount = other.cellCount;
        sqrtPixels = other.sqrtPixels;
        fontImage.CopyFrom(other.fontImage);
    }
}

// Member-list insertion: appends the cell and keeps nearest and farthest up to date.
static bool insertMember(const CClusterSet& set, Cluster& k, int cell, const ClusterVector& d)
{
    if (k.memberCount >= k.capacity && !growStorage(k, k.capacity + kGrowStep, k.memberCount))
        return false;
    const float dist = set.VectorDistance(d);
    const int pos = k.memberCount;
    if (pos == 0) {
        k.nearestVector = d;
        k.farthestVector = d;
        k.farthestDistance = dist;
        k.nearest = 0;
        k.farthest = 0;
        k.flags |= clusterflag::Member;
    } else if (k.nearest < 0 || k.nearest >= pos || dist < k.members[k.nearest].distance) {
        k.nearestVector = d;
        k.nearest = pos;
    } else if (k.farthest < 0 || k.farthest >= pos || dist > k.members[k.farthest].distance) {
        k.farthestVector = d;
        k.farthestDistance = dist;
        k.farthest = pos;
    }
    k.members[pos] = MemberEntry{cell, dist};
    k.distortion += dist * dist;
    k.memberCount = pos + 1;
    return true;
}

// Member-list removal: the last entry fills the gap; a lost nearest or farthest is searched
// again, ties going to the highest position. Returns the members left, or -1 when not listed.
static int removeMember(Cluster& k, int cell)
{
    int pos = k.memberCount - 1;
    while (pos >= 0 && k.members[pos].cell != cell)
        --pos;
    if (pos < 0)
        return -1;
    const float dist = k.members[pos].distance;
    k.distortion -= dist * dist;
    if (k.seedCell == cell)
        k.seedCell = -1;
    const int last = k.memberCount - 1;
    k.members[pos] = k.members[last];
    k.memberCount = last;
    if (last == 0) {
        k.flags &= ~uint32_t(1);
        return 0;
    }
    if (k.nearest == pos)
        k.nearest = -1;
    else if (k.nearest == last)
        k.nearest = pos;
    if (k.farthest == pos)
        k.farthest = -1;
    else if (k.farthest == last)
        k.farthest = pos;
    if (k.nearest < 0 || k.nearest >= last) {
        float best = 1e20f;
        k.nearest = last - 1;   // stands when no distance is below the start value
        for (int i = last - 1; i >= 0; --i) {
            if (k.members[i].distance < best) {
                best = k.members[i].distance;
                k.nearest = i;
            }
        }
    }
    if (k.farthest < 0 || k.farthest >= last) {
        float best = -1;
        k.farthest = last - 1;
        for (int i = last - 1; i >= 0; --i) {
            if (k.members[i].distance > best) {
                best = k.members[i].distance;
                k.farthest = i;
            }
        }
        k.farthestDistance = k.members[k.farthest].distance;
    }
    return last;
}

int CClusterSet::NewCluster(const ClusterVector& vector, int seedCell)
{
    if (clusterCount >= kCapacity)
        return -1;
    CellStats* seed = nullptr;
    if (seedCell >= 0) {
        // The seed must be a cell of the bound analysis that belongs to no cluster yet.
        if (!analysis || analysis->state < AnalysisComplete || seedCell >= cellCount || seedCell >= analysis->cellCount())
            return -1;
        seed = &analysis->cell(seedCell);
        if (seed->flags & clusterflag::Member)
            return -1;
    }
    const int number = clusterCount;
    Cluster& k = clusters[number];
    const int c = clusterCount <= 10 ? (cellCount + 10) / 11 : cellCount / clusterCount;
    const int needed = std::max(8, c);
    if (k.capacity < needed && !growStorage(k, needed, 0))
        return -1;
    k.centre = vector;
    k.memberCount = 0;
    k.farthestDistance = 0;
    k.distortion = 0;
    k.seedCell = seedCell;
    k.flags = 0;
    k.dcEnergy = -1;
    k.totalEnergy = -1;
    k.nearest = -1;
    k.farthest = -1;
    if (seed) {
        insertMember(*this, k, seedCell, DifferenceVector(*seed, vector));   // capacity is at least 8
        seed->flags = 1;
        seed->cluster = uint16_t(number);
        fontImage.Invalidate();
    }
    clusterCount = number + 1;
    return number;
}

// A cell of the bound analysis, which must be complete.
static bool cellInRange(const CClusterSet& set, int cell)
{
    return set.analysis && set.analysis->state >= AnalysisComplete && cell >= 0 && cell < set.cellCount &&
           cell < set.analysis->cellCount();
}

int CClusterSet::AddCell(int cell, int cluster, const ClusterVector* vector)
{
    if (cluster < 0 || cluster >= clusterCount || !cellInRange(*this, cell))
        return 0;
    Cluster& k = clusters[cluster];
    if (k.memberCount < 0)
        return 0;
    CellStats& cs = analysis->cell(cell);
    if (cs.flags & clusterflag::Member)
        return cs.cluster == cluster ? k.memberCount : 0;
    fontImage.Invalidate();
    const ClusterVector d = vector ? *vector : DifferenceVector(cs, k.centre);
    if (!insertMember(*this, k, cell, d))
        return 0;
    cs.flags = uint16_t(k.flags & 0xFFFF);
    cs.cluster = uint16_t(cluster);
    return k.memberCount;
}

int CClusterSet::RemoveCell(int cell, int cluster)
{
    if (cluster < 0 || cluster >= clusterCount || !cellInRange(*this, cell))
        return 0;
    Cluster& k = clusters[cluster];
    if (k.memberCount < 0)
        return 0;
    CellStats& cs = analysis->cell(cell);
    const int left = removeMember(k, cell);
    // The list decides, not the flags (Split clears every membership bit before it removes
    // members); -1 only for a cell the flags give to another cluster.
    if (left < 0)
        return (cs.flags & clusterflag::Member) && cs.cluster != cluster ? -1 : k.memberCount;
    fontImage.Invalidate();
    cs.flags &= clusterflag::KeptOnLeaving;
    if (left > 0) {
        k.nearestVector = DifferenceVector(analysis->cell(k.members[k.nearest].cell), k.centre);
        k.farthestVector = DifferenceVector(analysis->cell(k.members[k.farthest].cell), k.centre);
    }
    return left;
}

int CClusterSet::DeleteCluster(int number)
{
    if (number < 0 || number >= clusterCount)
        return -1;
    Cluster& k = clusters[number];
    // Every member leaves. The list goes as a whole, so there is no nearest or farthest
    // bookkeeping to keep up on the way (the slot is overwritten or freed below).
    if (k.memberCount > 0) {
        const int cells = analysis ? std::min(cellCount, analysis->cellCount()) : 0;
        for (int m = k.memberCount - 1; m >= 0; --m) {
            const int cell = k.members[m].cell;
            if (cell >= 0 && cell < cells)
                analysis->cell(cell).flags &= clusterflag::KeptOnLeaving;
        }
        fontImage.Invalidate();
    }
    if (k.memberCount > 0)
        k.memberCount = 0;
    k.flags &= ~uint32_t(1);

    const int last = clusterCount - 1;
    int own = -1, moved = -1;
    for (int i = energyCount - 1; i >= 0; --i) {
        if (energyIndex[i].cluster == number && own < 0)
            own = i;
        else if (energyIndex[i].cluster == last && moved < 0)
            moved = i;
    }
    if (own >= 0) {
        std::memmove(energyIndex + own, energyIndex + own + 1, sizeof(EnergyEntry) * size_t(energyCount - own - 1));
        --energyCount;
        if (moved > own)
            --moved;
    }
    if (number != last) {
        if (moved >= 0)
            energyIndex[moved].cluster = number;
        Cluster& from = clusters[last];
        copyFields(k, from);
        std::swap(k.members, from.members);
        std::swap(k.capacity, from.capacity);
        // Block k is cluster k's character: the moved cluster's block moves with it.
        if (analysis) {
            const BlockGrid grid(*analysis);
            if (grid.fits(fontImage) && last < grid.blocks)
                copyBlock(fontImage, last, fontImage, number, grid);
        }
        const int cells = analysis ? std::min(cellCount, analysis->cellCount()) : 0;
        const uint16_t flags = uint16_t(k.flags & 0xFFFF);
        for (int m = k.memberCount - 1; m >= 0; --m) {
            const int cell = k.members[m].cell;
            if (cell >= 0 && cell < cells) {
                CellStats& cs = analysis->cell(cell);
                cs.cluster = uint16_t(number);
                cs.flags = flags;
            }
        }
    }
    markUnused(clusters[last]);
    clusters[last].flags = 0;
    clusterCount = last;
    return clusterCount;
}

int CClusterSet::EnergySearch(float energy, int hint) const
{
    int lo = 0, hi = energyCount;
    if (hint >= 0 && hint < energyCount) {
        const float at = energyIndex[hint].energy;
        if (energy > at)
            lo = hint + 1;
        else if (energy == at)
            return hint;
        else
            hi = hint;
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const float e = energyIndex[mid].energy;
        if (e == energy)
            return mid;
        if (e < energy)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int CClusterSet::EnergyInsert(const EnergyEntry& entry)
{
    if (energyCount >= maxClusters || energyCount >= kCapacity)
        return -1;
    const int pos = EnergySearch(entry.energy, -1);
    std::memmove(energyIndex + pos + 1, energyIndex + pos, sizeof(EnergyEntry) * size_t(energyCount - pos));
    energyIndex[pos] = entry;
    ++energyCount;
    return pos;
}

void CClusterSet::EnergyMove(int position, const EnergyEntry& entry)
{
    if (position < 0 || position >= energyCount)
        return;
    const float key = entry.energy;
    if (position > 0 && key < energyIndex[position - 1].energy) {
        // Somewhere below: search the entries before the old position.
        int lo = 0, hi = position;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (energyIndex[mid].energy <= key)
                lo = mid + 1;
            else
                hi = mid;
        }
        std::memmove(energyIndex + lo + 1, energyIndex + lo, sizeof(EnergyEntry) * size_t(position - lo));
        energyIndex[lo] = entry;
    } else if (position + 1 < energyCount && key > energyIndex[position + 1].energy) {
        // Somewhere above: the entries after the old position move down by one.
        int lo = position + 1, hi = energyCount;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (energyIndex[mid].energy < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        std::memmove(energyIndex + position, energyIndex + position + 1,
                     sizeof(EnergyEntry) * size_t(lo - position - 1));
        energyIndex[lo - 1] = entry;
    } else {
        energyIndex[position] = entry;
    }
}

int CClusterSet::EnergyFind(const EnergyEntry& entry) const
{
    const int p = EnergySearch(entry.energy, -1);
    for (int i = p; i < energyCount && energyIndex[i].energy == entry.energy; ++i)
        if (energyIndex[i].cluster == entry.cluster)
            return i;
    for (int i = p - 1; i >= 0 && energyIndex[i].energy == entry.energy; --i)
        if (energyIndex[i].cluster == entry.cluster)
            return i;
    return -1;
}
