#pragma once
// What Make and Fast share: the centre/match/split cycles, their statistics and the final
// report.

#include <cstdint>
#include <string>

#include "cluster/ClusterSet.h"
#include "workspace/Command.h"

// The MatchAll counters of a run: cells from the last MatchAll, every other counter summed
// over all of them (so passes counts the font builds), and the number of cycles. Sums over a
// long run of a large picture pass 32 bits, so they are kept in 64.
struct MakeStats {
    int64_t cells = 0;
    int64_t dropped = 0;
    int64_t potential = 0;
    int64_t done = 0;
    int64_t slow = 0;
    int64_t far = 0;
    int64_t better = 0;
    int64_t farBetter = 0;
    int64_t passes = 0;
    int64_t retries = 0;
    int32_t cycles = 0;

    void add(const MatchStats& s);
    // Fast's two stages: every counter added but cells, which come from this one.
    void addStage(const MakeStats& other);
};

// What the report says besides the counters: the clusters and the picture they were made for.
struct ReportFigures {
    int clusters = 0;      // characters made
    int oldClusters = 0;   // of them, old-font characters
    int maxClusters = 0;
    int cellW = 0, cellH = 0;
    int cols = 0, rows = 0;
    int width = 0, height = 0;   // of the work image
    int cellCount = 0;           // of the cluster set
};

// "Cluster matching performance".
std::string makeReportText(const MakeStats& st, const ReportFigures& f);

class Document;

// The work image is exactly the grid of its analysis.
bool workMatchesAnalysis(const Document& doc);

// Make's and Fast's settings of the document: "Max" and the font quality.
void takeMakeParams(Document& doc, const MakeParams& params);

// The cycles on the work image and the cluster set, newLimit < 0 for no limit on new
// clusters. Done when cycles ran (st.cycles > 0); Stopped with the message shown otherwise;
// Cancelled when the front end asked to stop, after the last complete match.
CommandResult MakeCycles(Workspace& ws, bool interactive, int newLimit, MakeStats& st);

// The cluster list brought up to date with the clusters, and shown again.
void showCurrentClusterList(Workspace& ws);

// The final font, the work image rebuilt from it and the report; the report is the message.
// Cancelled, the image not rebuilt, when a stop is asked for during the passes of the best
// font quality.
CommandResult MakeReport(Workspace& ws, const MakeStats& st, const MakeParams& params);
