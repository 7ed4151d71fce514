#pragma once
// The statistics reports of the cluster window and the "Analysis data" box: one channel as a
// line, and a region of cells (one cell, a row, a column, a novette, the whole image).

#include <string>

#include "cluster/AnalysisData.h"

// printf into the end of s (at most 255 characters at a time).
void appendFormat(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// "Min %i, Max %i, Mean %3.2f, RMS %3.2f, Variance %3.2f\r\n" over n pixels; empty when n < 1.
std::string ChannelLine(const ChannelStats& stats, int n);
// Size, the luma and colour channels, the coloured pixels with chroma and hue, and for one cell
// its DC and AC values; cells are cellW x cellH pixels.
std::string RegionReport(const RegionStats& region, int cellW, int cellH);
