// Placeholder until the analysis code lands.
#include "cluster/AnalysisData.h"

void CellStats::reset() {}
void RegionStats::resetStatistics() {}
CAnalysisData::CAnalysisData() : whole{} {}
CAnalysisData::~CAnalysisData() {}
bool CAnalysisData::Allocate(int, int, int, int) { return false; }
void CAnalysisData::ResetStatistics() {}
void CAnalysisData::Release() {}
void CAnalysisData::CopyFrom(const CAnalysisData&) {}
int CAnalysisData::AnalyseCell(const CYuvImage&, int, int) { return 2; }
int CAnalysisData::Reanalyse(const CYuvImage&, int, int) { return 2; }
void CAnalysisData::Finish(const CYuvImage&) {}
RegionStats CAnalysisData::CellAsRegion(int) const { return RegionStats{}; }
void CAnalysisData::ClearColourCounts() {}
