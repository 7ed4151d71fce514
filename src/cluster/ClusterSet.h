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
