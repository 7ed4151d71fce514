#pragma once
// The vector quantiser: up to 512 clusters of cells with centres, member lists, an energy
// index and a font image whose block k is cluster k's glyph.

#include <cstdint>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"

struct ClusterVector {
    float dcY, dcU, dcV;
    float acY, acU, acV;
};

struct MemberEntry {
    int32_t cell;
    float distance;
};

struct Cluster {
    MemberEntry* members = nullptr;
    int32_t capacity = 0;
    int32_t memberCount = -1;    // -1: unused slot
    uint32_t flags = 0;          // bit 0 has members, bit 1 old-font character (index from bit 6), bit 3 shown
    float farthestDistance = 0;
    float distortion = 0;
    int32_t seedCell = -1;
    ClusterVector centre{};
    int32_t nearest = -1;
    ClusterVector nearestVector{};
    int32_t farthest = -1;
    ClusterVector farthestVector{};
    float dcEnergy = -1;
    float totalEnergy = -1;
};

struct EnergyEntry {
    float energy;
    int32_t cluster;
};

// What one MatchAll did, for the matching report.
struct MatchStats {
    int32_t cells = 0;       // cells matched; 0 when nothing was done
    int32_t dropped = 0;     // clusters deleted because they ended without members
    int32_t potential = 0;   // clusterCount x cellCount at the start
    int32_t done = 0;        // comparisons that passed the energy window
    int32_t slow = 0;        // comparisons that went on to compare pixels
    int32_t far = 0;         // slow ones whose estimate was not below the best match's
    int32_t better = 0;      // slow ones that gave a new best match
    int32_t farBetter = 0;   // far ones that gave a new best match
    int32_t passes = 0;      // 1 for a completed MatchAll
    int32_t retries = 0;     // times the energy window had to be widened for a cell
};

// Dithers one block of a font image in place onto a chip's palette (the chips layer provides it:
// the cluster set only knows that blocks can be dithered). Right and bottom are exclusive.
class BlockDitherer {
public:
    virtual void ditherBlock(CYuvImage& font, int left, int top, int right, int bottom) = 0;

protected:
    ~BlockDitherer() = default;
};

// Told after each pass of a long refinement; false stops it there, after a whole pass.
class PassObserver {
public:
    virtual bool passDone(int done, int passes) = 0;

protected:
    ~PassObserver() = default;
};

// How far SearchFont goes: Lloyd's passes at most (it ends sooner when no cell moves), and the
// rounds that move poor characters to the cells served worst (none: Lloyd's passes alone).
struct FontSearch {
    int maxPasses = 100;
    int swapRounds = 0;
    int grow = 0;   // characters added first (taking the cells served worst), up to maxClusters
};

struct FontSearchResult {
    int passes = 0;          // Lloyd's passes of the first convergence
    int rounds = 0;          // swap rounds tried
    int kept = 0;            // of them, those that lowered the error
    int64_t error = 0;       // the squared error of the rebuilt cells, Y, U and V summed
    bool stopped = false;    // the observer asked to stop
};

class CClusterSet {
public:
    static constexpr int kCapacity = 512;

    CClusterSet();
    CClusterSet(const CClusterSet&) = delete;
    CClusterSet& operator=(const CClusterSet&) = delete;
    virtual ~CClusterSet();

    int Bind(CAnalysisData& analysis, const CYuvImage& image);
    int Rebind(CAnalysisData& analysis);
    int ComputeCellEnergies(CAnalysisData& analysis);
    void CopyFrom(const CClusterSet& other);
    int NewCluster(const ClusterVector& vector, int seedCell);
    int AddCell(int cell, int cluster, const ClusterVector* vector);
    int RemoveCell(int cell, int cluster);
    int DeleteCluster(int k);

    // Rebuilds every block of the font image and every centre from the members (true colour,
    // or dithered block by block when ditherer is given); old characters come from oldFont.
    // The font image is valid afterwards, or invalid when it could not be allocated.
    void BuildFont(const CYuvImage& image, BlockDitherer* ditherer, const CClusterSet* oldFont);
    // Assigns every cell to its nearest cluster; with dropEmpty, clusters left without members
    // are deleted. Zeros when the energy index does not hold every cluster.
    MatchStats MatchAll(const CYuvImage& image, bool dropEmpty);
    // Beyond the automatic build: Lloyd's passes of SearchFont without rounds, at most passes of
    // them. The passes done (fewer when nothing moves any more).
    int RefineFont(const CYuvImage& image, int passes, const CClusterSet* oldFont, PassObserver* observer = nullptr);
    // The font as a quantiser of the cells' exact pixels: from the clusters as they stand, every
    // cell to its nearest character and every character to the rounded mean of its members until
    // nothing moves, then the rounds of search. Old characters keep their blocks. The font image
    // holds the characters afterwards; clusters left empty are dropped. The observer is told
    // after each of Lloyd's passes of the first convergence, then after each round, of
    // maxPasses + swapRounds in all (a picture of very many cells takes at most 8 passes); a stop
    // keeps the state of the last whole pass or round.
    FontSearchResult SearchFont(const CYuvImage& image, const FontSearch& search, const CClusterSet* oldFont,
                                PassObserver* observer = nullptr);
    // Every cluster's member list emptied before the cells join again (the cells' flags stay).
    void EmptyMemberLists();
    // Splits the widest clusters, at most limit of them (no limit when negative); the number of
    // clusters made.
    int Split(int limit);

    // Difference vector of a cell to a centre, and the distance of a difference vector.
    ClusterVector DifferenceVector(const CellStats& cell, const ClusterVector& centre) const;
    float VectorDistance(const ClusterVector& d) const;
    float EstimateDistance(const CellStats& cell, const ClusterVector& centre) const;

    int EnergySearch(float energy, int hint) const;
    int EnergyInsert(const EnergyEntry& entry);
    void EnergyMove(int position, const EnergyEntry& entry);
    int EnergyFind(const EnergyEntry& entry) const;

    CYuvImage fontImage;
    int32_t totalPixels = 0;
    int32_t pixelsPerCell = 0;
    int32_t cellCount = 0;
    int32_t maxClusters = 256;
    int32_t clusterCount = 0;
    int32_t clusterCapacity = kCapacity;
    int32_t energyCount = 0;
    float sqrtPixels = 0;
    Cluster clusters[kCapacity];
    EnergyEntry energyIndex[kCapacity];
    CAnalysisData* analysis = nullptr;
};
