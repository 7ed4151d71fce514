// "Max": the cluster limit, taken when the box is left.
#include <cstdio>

#include "workspace/Workspace.h"

namespace {
constexpr int kFewestClusters = 8;
} // namespace

void Workspace::maxLeft()
{
    CClusterSet& set = doc_.editClusterSet();
    const int a = controlInt(ctl::Max);
    char text[96];
    if (a < kFewestClusters) {
        message("Need at least 8 clusters!\r\n");
    } else if (a > CClusterSet::kCapacity) {
        std::snprintf(text, sizeof text, "Sorry, the code is currently limited to %i clusters.", CClusterSet::kCapacity);
        message(text);
    } else if (a >= set.clusterCount) {
        set.maxClusters = a;
        return;
    } else {
        std::snprintf(text, sizeof text, "There are already %i clusters.\r\n\r\nExisiting clusters will be deleted!",
                      set.clusterCount);
        if (ask(text, kAppTitle, Buttons::OkCancel, Answer::Ok, MessageIcon::Warning) == Answer::Ok) {
            clearClusters();
            set.maxClusters = a;
            return;
        }
    }
    // Refused or cancelled: the box shows the limit in force.
    setControlText(ctl::Max, std::to_string(set.maxClusters));
}
