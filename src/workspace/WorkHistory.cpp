#include "workspace/WorkHistory.h"

namespace {

size_t imageBytes(const CYuvImage& image)
{
    return image.valid ? size_t(image.width) * size_t(image.height) * 3 : 0;
}

size_t analysisBytes(const CAnalysisData& analysis)
{
    return size_t(analysis.cellCount()) * sizeof(CellStats);
}

size_t clusterBytes(const CClusterSet& set)
{
    size_t n = imageBytes(set.fontImage);
    for (int k = 0; k < set.clusterCount; ++k)
        n += size_t(set.clusters[k].capacity) * sizeof(MemberEntry);
    return n;
}

} // namespace

size_t WorkState::bytes() const
{
    size_t n = imageBytes(work) + analysisBytes(workAnalysis) + clusterBytes(clusters) + clusterBytes(oldFont);
    if (withSource)
        n += imageBytes(source) + analysisBytes(sourceAnalysis);
    return n;
}

void WorkHistory::setLimits(int steps, size_t newBudget)
{
    stepLimit_ = steps < 0 ? 0 : steps;
    budget_ = newBudget;
    trim();
}

size_t WorkHistory::bytes() const
{
    size_t n = 0;
    for (const auto* stack : {&undo_, &redo_})
        for (const auto& state : *stack)
            n += state->bytes();
    return n;
}

WorkState& WorkHistory::scratch()
{
    if (!scratch_)
        scratch_ = std::make_unique<WorkState>();
    return *scratch_;
}

void WorkHistory::pushScratch()
{
    if (!scratch_)
        return;
    redo_.clear();
    undo_.push_back(std::move(scratch_));
    trim();
}

std::unique_ptr<WorkState> WorkHistory::takeUndo()
{
    if (undo_.empty())
        return nullptr;
    std::unique_ptr<WorkState> state = std::move(undo_.back());
    undo_.pop_back();
    return state;
}

std::unique_ptr<WorkState> WorkHistory::takeRedo()
{
    if (redo_.empty())
        return nullptr;
    std::unique_ptr<WorkState> state = std::move(redo_.back());
    redo_.pop_back();
    return state;
}

void WorkHistory::pushUndo(std::unique_ptr<WorkState> state)
{
    undo_.push_back(std::move(state));
    trim();
}

void WorkHistory::pushRedo(std::unique_ptr<WorkState> state)
{
    redo_.push_back(std::move(state));
    trim();
}

void WorkHistory::clear()
{
    undo_.clear();
    redo_.clear();
}

// The oldest steps to take back go first, then the steps to take again farthest from now.
void WorkHistory::trim()
{
    while (int(undo_.size() + redo_.size()) > stepLimit_ || (bytes() > budget_ && !(undo_.empty() && redo_.empty()))) {
        if (!undo_.empty())
            undo_.pop_front();
        else
            redo_.pop_front();
    }
}
