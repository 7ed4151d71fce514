// The cycles of Make and Fast: centres built, every cell matched, the widest clusters split,
// until "Max" is reached or the clusters stop growing; then the final font, the rebuilt work
// image and the report of how much work the matching saved.
#include "workspace/commands/MakeCycles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "workspace/AnalysisReport.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// Lloyd's passes at most for each convergence; photographs settle in 10 to 40.
constexpr int kConvergencePasses = 100;
// Rounds of moving poor characters for the high and best font qualities (some pictures stop
// sooner): one takes most of the way, the others make up the rest.
constexpr int kHighRounds = 1;
constexpr int kBestRounds = 10;

// Clusters that are not old-font characters.
int newCount(const CClusterSet& set)
{
    int n = 0;
    for (int k = set.clusterCount - 1; k >= 0; --k)
        n += (set.clusters[k].flags & clusterflag::OldCharacter) ? 0 : 1;
    return n;
}

// A share in per cent, 0 of nothing.
double percent(int64_t part, int64_t whole) { return whole != 0 ? double(part) * 100 / double(whole) : 0; }

// An integer average, 0 of nothing.
int64_t average(int64_t sum, int64_t count) { return count != 0 ? sum / count : 0; }

// The counters a MatchAll and a whole run have in common, added.
template <class Counters>
void addCounters(MakeStats& to, const Counters& from)
{
    to.dropped += from.dropped;
    to.potential += from.potential;
    to.done += from.done;
    to.slow += from.slow;
    to.far += from.far;
    to.better += from.better;
    to.farBetter += from.farBetter;
    to.passes += from.passes;
    to.retries += from.retries;
}

} // namespace

void MakeStats::add(const MatchStats& s)
{
    cells = s.cells;
    addCounters(*this, s);
}

void MakeStats::addStage(const MakeStats& other)
{
    addCounters(*this, other);
    cycles += other.cycles;
}

std::string makeReportText(const MakeStats& st, const ReportFigures& f)
{
    using ll = long long;
    const int64_t n = f.clusters, cells = st.cells;
    // Pixel compares: cells of 16 x 16 pixels take these past 32 bits.
    const int64_t pixelCompares = int64_t(f.cellW) * f.cellH * st.slow;
    std::string text;
    appendFormat(text, "Of %lli potential MB compares with a cluster,\r\n", ll(st.potential));
    appendFormat(text, "only %lli (%3.1f%%) were actualy done (energy rejection).\r\n", ll(st.done),
               percent(st.done, st.potential));
    appendFormat(text, "Of those done, %lli (%3.1f%%) were fast, ", ll(st.done - st.slow), percent(st.done - st.slow, st.done));
    appendFormat(text, "%lli (%3.1f%%) were slow.\r\n", ll(st.slow), percent(st.slow, st.done));
    appendFormat(text, "Of the slow compares, %lli (%3.1f%%) were a better match\r\n", ll(st.better),
               percent(st.better, st.slow));
    appendFormat(text, "Of the slow compares, %lli (%3.1f%%) were 'far'\r\n", ll(st.far), percent(st.far, st.slow));
    if (st.far > 0)
        appendFormat(text, "Of the far compares, %lli (%3.1f%%) were a better match\r\n", ll(st.farBetter),
                   percent(st.farBetter, st.far));
    appendFormat(text, "\r\nAverage of %lli MB compares for final # clusters (%i)\r\n", ll(average(st.done, n)), f.clusters);
    appendFormat(text, "Average of %lli MB compares (%3.1f%%) for each MB (%lli in image)\r\n", ll(average(st.done, cells)),
               cells != 0 ? percent(st.done, cells) / double(cells) : 0, ll(cells));
    appendFormat(text, "Total of %lli pixel compares for final image\r\n", ll(pixelCompares));
    appendFormat(text, "Average of %lli pixel compares for each MB\r\n",
               ll(average(average(pixelCompares, f.cols), f.rows)));
    appendFormat(text, "Average of %lli pixel compares for each pixel (%lli in image)\r\n",
               ll(average(average(pixelCompares, f.width), f.height)), ll(int64_t(f.width) * f.height));
    appendFormat(text, "(the same as slow MB compares for each MB -> %1.2f%%)\r\n",
               f.cellCount != 0 ? percent(st.slow, f.cellCount) / f.cellCount : 0);
    appendFormat(text, "\r\nTotal of %lli clusters were lost (%2.2f per loop).\r\n", ll(st.dropped),
               st.cycles != 0 ? double(st.dropped) / st.cycles : 0);
    appendFormat(text, "Build Font %lli times; ", ll(st.passes));
    appendFormat(text, "%i characters = %i new + %i old.", f.clusters, f.clusters - f.oldClusters, f.oldClusters);
    if (st.retries > 0) {
        appendFormat(text, "\r\n\r\nLOW QUALITY WARNING (%lli).  ", ll(st.retries));
        if (f.maxClusters == f.clusters && f.maxClusters < CClusterSet::kCapacity)
            text += "Try using more clusters.";
    }
    return text;
}

bool workMatchesAnalysis(const Document& doc)
{
    const CAnalysisData& a = doc.workAnalysis();
    return doc.workImage().width == a.cols() * a.cellW && doc.workImage().height == a.rows() * a.cellH;
}

void takeMakeParams(Document& doc, const MakeParams& params)
{
    doc.editClusterSet().maxClusters = params.maxClusters;
    doc.setFontQuality(params.fontQuality);
}

CommandResult MakeCycles(Workspace& ws, bool interactive, int newLimit, MakeStats& st)
{
    st = MakeStats{};
    Document& doc = ws.document();
    CClusterSet& set = doc.editClusterSet();
    const CClusterSet& old = doc.oldFont();
    if (newLimit >= 0 && (!old.fontImage.valid || old.clusterCount <= 0))
        return CommandResult::stopped("Need an old font to use a New limit.");
    int fresh = newCount(set);
    if (newLimit >= 0 && fresh > newLimit)
        return CommandResult::stopped("Already exceeded max new clusters!");

    int tries = 3;
    int best = set.clusterCount;
    bool asked = false;
    int i = 0;
    // Hidden while it falls behind the clusters; the report shows it again.
    ws.setEnabled(ctl::ClusterList, false);
    char text[96];
    for (;;) {
        clustersteps::buildFont(ws);
        if (i == 0 && !set.fontImage.valid)
            return CommandResult::stopped("Font error.");
        ++i;
        const MatchStats s = set.MatchAll(doc.workImage(), true);
        st.add(s);
        std::snprintf(text, sizeof text, "%i center/match/split cycles (%i clusters)", i, set.clusterCount);
        ws.quickInfo(text);
        // A cycle ends with a complete match: a stop here leaves every cell a member.
        if (!ws.progress(set.clusterCount, set.maxClusters)) {
            st.cycles = i;
            return CommandResult::cancelled();
        }

        if (newLimit == 0)
            break;
        if (newLimit > 0) {
            fresh = newCount(set);
            if (fresh > newLimit) {
                st.cycles = 0;
                return CommandResult::stopped("Internal Error: exceeded new clusters!");
            }
        }
        // The limit was reached, but clusters left empty were dropped again.
        if (set.clusterCount < set.maxClusters && set.clusterCount + s.dropped >= set.maxClusters) {
            if (interactive) {
                std::snprintf(text, sizeof text, "Built %i of %i clusters.  Try another pass?", set.clusterCount,
                              set.maxClusters);
                const Answer a = ws.ask(text, "Poor Convergance", Buttons::YesNo, tries == 0 ? Answer::No : Answer::Yes,
                                        MessageIcon::None);
                if (a == Answer::Yes)
                    tries = tries == 0 ? 1 : tries;
                else
                    tries = 0;
            } else {
                tries = 0;
            }
            asked = true;
        }
        if (set.clusterCount >= set.maxClusters)
            break;
        if (--tries < 0)
            break;
        set.Split(newLimit >= 0 ? newLimit - fresh : -1);
        if (set.clusterCount > best) {
            best = set.clusterCount;
            tries = 3;
        }
    }
    if (interactive && tries < 0 && !asked) {
        // A note on the way: the run goes on to its report.
        std::snprintf(text, sizeof text, "Only able to build %i clusters.", set.clusterCount);
        ws.message(text, MessageIcon::Information);
    }
    st.cycles = i;
    return CommandResult::ok();
}

void showCurrentClusterList(Workspace& ws)
{
    const int n = ws.document().clusterSet().clusterCount;
    ws.clusters().deleteListRowsFrom(n);
    for (int k = 0; k < n; ++k)
        ws.clusters().AddListItem(k);   // a row kept has its count refreshed
    ws.setEnabled(ctl::ClusterList, true);
}

CommandResult MakeReport(Workspace& ws, const MakeStats& st, const MakeParams& params)
{
    Document& doc = ws.document();
    CClusterSet& set = doc.editClusterSet();
    if (doc.fontQuality() != FontQuality::Standard) {
        // The rounds report as the cycles do; a stop keeps the clusters of the last whole round.
        struct Passes final : PassObserver {
            Workspace& ws;
            bool stopped = false;
            explicit Passes(Workspace& w) : ws(w) {}
            bool passDone(int done, int passes) override
            {
                stopped = !ws.progress(done, passes);
                return !stopped;
            }
        } passes(ws);
        // Without a New limit the set grows to "Max" where the cycles stopped short of it.
        const FontSearch search{kConvergencePasses, doc.fontQuality() == FontQuality::Best ? kBestRounds : kHighRounds,
                                params.newLimit < 0 ? std::max(0, set.maxClusters - set.clusterCount) : 0};
        set.SearchFont(doc.workImage(), search, &doc.oldFont(), &passes);
        if (passes.stopped) {
            showCurrentClusterList(ws);
            return CommandResult::cancelled();
        }
    }
    ws.window().setListUpdating(true);
    showCurrentClusterList(ws);
    if (params.andDither)
        clustersteps::buildDitheredFont(ws, params.strengths);
    else if (!set.fontImage.valid)
        clustersteps::buildFont(ws);
    CommandResult built = CommandResult::stopped("Unexpected error with final font build... can't build image");
    if (set.fontImage.valid)
        built = ws.run(ctl::BuildImage, NoParams{});
    ws.window().setListUpdating(false);
    // Without the image rebuilt from the font the work is not done, whatever the counters say.
    if (built.failedToRun())
        return built;

    const CAnalysisData& a = doc.workAnalysis();
    ReportFigures f;
    f.clusters = set.clusterCount;
    f.oldClusters = set.clusterCount - newCount(set);
    f.maxClusters = set.maxClusters;
    f.cellW = a.cellW;
    f.cellH = a.cellH;
    f.cols = a.cols();
    f.rows = a.rows();
    f.width = doc.workImage().width;
    f.height = doc.workImage().height;
    f.cellCount = set.cellCount;
    return CommandResult::report(makeReportText(st, f), "Cluster matching performance");
}
