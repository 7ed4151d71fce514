// "Save" (font): the characters kept in the old font, a copy the first time or after a change
// of cell or picture size, else merged into the old font's free places and appended.
#include <algorithm>

#include "cluster/FontBlocks.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

bool isOldCharacter(const Cluster& k) { return (k.flags & clusterflag::OldCharacter) != 0; }

// Slot i of the old font is free when no cluster of the set is its character.
bool slotFree(const CClusterSet& set, int i)
{
    for (int n = set.clusterCount - 1; n >= 0; --n)
        if (isOldCharacter(set.clusters[n]) && int(set.clusters[n].flags >> 6) == i)
            return false;
    return true;
}

} // namespace

CommandResult runSaveFont(Workspace& ws)
{
    if (ws.checked(ctl::Fixed))
        return runSaveTextScreen(ws);
    Document& doc = ws.document();
    const CClusterSet& set = doc.clusterSet();
    CClusterSet& old = doc.editOldFont();
    if (!set.fontImage.valid)
        return CommandResult::stopped("No valid font to save");
    if (!doc.workComplete() || !doc.workImage().valid || set.clusterCount <= 0)
        return CommandResult::stopped("Missing analysis data, or work image, or cluster set!");

    // A merge is addressed on the picture's grid: the shape must be the same, not only the size.
    const bool sameShape = old.fontImage.width == set.fontImage.width && old.fontImage.height == set.fontImage.height;
    if (old.clusterCount <= 0 || old.pixelsPerCell != set.pixelsPerCell || old.totalPixels != set.totalPixels ||
        !sameShape) {
        old.CopyFrom(set);
    } else {
        const BlockGrid grid(doc.workAnalysis());
        old.analysis = &doc.editWorkAnalysis();
        // The old font never holds more characters than the picture has cells to put them in.
        const int room = std::min(old.maxClusters, old.cellCount);
        int a = old.clusterCount;
        for (int n = set.clusterCount - 1; n >= 0; --n) {
            const Cluster& fresh = set.clusters[n];
            if (isOldCharacter(fresh))
                continue;
            int slot = -1;
            if (a > 0) {
                for (int i = a - 1; i >= 0 && slot < 0; --i)
                    if (slotFree(set, i))
                        slot = i;
                a = slot >= 0 ? slot : 0;
            }
            if (slot < 0) {
                if (old.clusterCount >= room)
                    return CommandResult::stopped("Old font overflow!");
                slot = old.NewCluster(fresh.centre, -1);
                if (slot < 0)
                    return CommandResult::stopped("Old font overflow!");
                old.EnergyInsert(EnergyEntry{fresh.totalEnergy, slot});
                old.clusters[slot].totalEnergy = fresh.totalEnergy;
                old.clusters[slot].dcEnergy = fresh.dcEnergy;
            } else {
                Cluster& target = old.clusters[slot];
                const int p = old.EnergyFind(EnergyEntry{target.totalEnergy, slot});
                // Every field but the member storage.
                MemberEntry* members = target.members;
                const int32_t capacity = target.capacity;
                target = fresh;
                target.members = members;
                target.capacity = capacity;
                target.memberCount = 0;
                if (p >= 0 && old.energyIndex[p].energy != fresh.totalEnergy)
                    old.EnergyMove(p, EnergyEntry{fresh.totalEnergy, slot});
            }
            copyBlock(set.fontImage, n, old.fontImage, slot, grid);
        }
    }
    ws.setControlText(ctl::OldCount, std::to_string(old.clusterCount));
    return CommandResult::ok();
}
