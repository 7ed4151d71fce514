// Placeholder until the cluster set lands.
#include "cluster/ClusterSet.h"

CClusterSet::CClusterSet() {}
CClusterSet::~CClusterSet() {}
int CClusterSet::Bind(CAnalysisData&, const CYuvImage&) { return 2; }
int CClusterSet::Rebind(CAnalysisData&) { return 2; }
int CClusterSet::ComputeCellEnergies(CAnalysisData&) { return 2; }
void CClusterSet::CopyFrom(const CClusterSet&) {}
int CClusterSet::NewCluster(const ClusterVector&, int) { return -1; }
int CClusterSet::AddCell(int, int, const ClusterVector*) { return 0; }
int CClusterSet::RemoveCell(int, int) { return 0; }
int CClusterSet::DeleteCluster(int) { return -1; }
ClusterVector CClusterSet::DifferenceVector(const CellStats&, const ClusterVector&) const { return {}; }
float CClusterSet::VectorDistance(const ClusterVector&) const { return 0; }
float CClusterSet::EstimateDistance(const CellStats&, const ClusterVector&) const { return 0; }
int CClusterSet::EnergySearch(float, int) const { return 0; }
int CClusterSet::EnergyInsert(const EnergyEntry&) { return -1; }
void CClusterSet::EnergyMove(int, const EnergyEntry&) {}
int CClusterSet::EnergyFind(const EnergyEntry&) const { return -1; }
