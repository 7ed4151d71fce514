#pragma once
// The steps the person can take back: copies of the work image, its analysis, the cluster set
// and the old font (and of the source, for a step that changed it too) as they were before each
// change, with the steps taken back kept for taking again. The oldest steps go first when more
// are kept than the limits allow.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include <vector>

#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/YuvImage.h"
#include "palette/ChipPalette.h"

// What the document held at one moment of the work.
struct WorkState {
    std::string step;   // the change that followed it (for the undo stack) or led to it (redo)
    bool withSource = false;
    CYuvImage work;
    CAnalysisData workAnalysis;
    CClusterSet clusters;
    CClusterSet oldFont;
    CYuvImage source;
    CAnalysisData sourceAnalysis;
    // Each chip's colours: a work image recoloured by Palette Edit goes back with its palette.
    std::vector<ChipColor> palettes[kChipCount];

    size_t bytes() const;
};

class WorkHistory {
public:
    // Enough for a long session of a screen-sized picture; one step of a huge picture can take
    // all of the budget, and the limit then keeps fewer.
    static constexpr int kDefaultSteps = 32;
    static constexpr size_t kDefaultBudget = size_t(512) << 20;

    void setLimits(int steps, size_t budget);
    int stepLimit() const { return stepLimit_; }
    size_t budget() const { return budget_; }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    int undoSteps() const { return int(undo_.size()); }
    int redoSteps() const { return int(redo_.size()); }
    // The change the next undo or redo takes back or again; "" when none.
    std::string undoName() const { return undo_.empty() ? std::string() : undo_.back()->step; }
    std::string redoName() const { return redo_.empty() ? std::string() : redo_.back()->step; }
    size_t bytes() const;

    // A state to fill with the moment before a change: kept from the last one when it went
    // unused, so that its buffers are reused.
    WorkState& scratch();
    // The scratch state becomes the newest step (the steps taken back are forgotten).
    void pushScratch();
    // The newest step to take back, or to take again, moved out; nullptr when none.
    std::unique_ptr<WorkState> takeUndo();
    std::unique_ptr<WorkState> takeRedo();
    void pushUndo(std::unique_ptr<WorkState> state);
    void pushRedo(std::unique_ptr<WorkState> state);
    void clear();

private:
    void trim();

    std::deque<std::unique_ptr<WorkState>> undo_;
    std::deque<std::unique_ptr<WorkState>> redo_;
    std::unique_ptr<WorkState> scratch_;
    int stepLimit_ = kDefaultSteps;
    size_t budget_ = kDefaultBudget;
};
