// The font as a vector quantiser of the cells' exact pixels: Lloyd's passes run until no cell
// moves, with Hamerly's bounds so that most cells skip the search, characters kept at the
// rounded mean of their members, and rounds that move the least useful characters to the
// cells served worst.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cluster/ClusterSet.h"
#include "cluster/FontBlocks.h"

namespace {

constexpr int kLanes = 8;   // int16 values in one SSE2 register
constexpr int32_t kFar = INT32_MAX;
// Lloyd's passes of a round before it is judged.
constexpr int kTrialPasses = 4;
// Bounds per cell and character up to this many (16 MiB): a photograph's 1000 cells and 512
// characters take half a million.
constexpr int64_t kMostBounds = int64_t(1) << 22;
// Lloyd's passes at most of a convergence beyond that.
constexpr int kPassesWithoutBounds = 8;

// Squared difference of two vectors of n values (n a multiple of kLanes). Bounded: given up
// once a block of values takes it to bound or more, as most characters are far from a cell.
template <bool Bounded>
int32_t squaredDistance(const int16_t* a, const int16_t* b, int n, int32_t bound)
{
#if defined(__SSE2__)
    __m128i acc = _mm_setzero_si128();
    for (int i = 0; i < n; i += kLanes) {
        const __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(d, d));
        if constexpr (Bounded) {
            if ((i & 63) == 56 && i + kLanes < n) {
                __m128i s = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
                s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
                if (_mm_cvtsi128_si32(s) >= bound)
                    return _mm_cvtsi128_si32(s);
            }
        }
    }
    acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
    acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(acc);
#else
    int32_t total = 0;
    for (int i = 0; i < n; i += kLanes) {
        for (int j = i; j < i + kLanes; ++j) {
            const int32_t d = int32_t(a[j]) - b[j];
            total += d * d;
        }
        if constexpr (Bounded)
            if (total >= bound)
                return total;
    }
    return total;
#endif
}

// Rounds sum / count to the nearest integer, halves away from zero.
int16_t roundedMean(int32_t sum, int32_t count)
{
    const int64_t twice = 2 * int64_t(std::abs(sum)) + count;
    const int64_t m = twice / (2 * int64_t(count));
    return int16_t(sum < 0 ? -m : m);
}

// The working state of one search: every cell as a vector of its Y, U and V values, every
// character's centre and its members' sums. Allocated once; no pass allocates.
class Quantiser {
public:
    Quantiser(const CClusterSet& set, const CYuvImage& image, const CClusterSet* oldFont)
        : grid_(*set.analysis), pixels_(set.pixelsPerCell), cells_(set.cellCount), count_(set.clusterCount)
    {
        // A grey picture (no chroma in any cell, no old character) is searched on its luma alone.
        const bool oldCharacters = std::any_of(set.clusters, set.clusters + count_, [](const Cluster& k) {
            return (k.flags & clusterflag::OldCharacter) != 0;
        });
        planes_ = oldCharacters || hasChroma(image) ? 3 : 1;
        values_ = planes_ * pixels_;
        stride_ = (values_ + kLanes - 1) / kLanes * kLanes;
        x_.assign(size_t(cells_) * size_t(stride_), 0);
        for (int c = 0; c < cells_; ++c)
            gather(image, c, &x_[size_t(c) * size_t(stride_)]);
        centre_.assign(size_t(count_) * size_t(stride_), 0);
        sum_.assign(size_t(count_) * size_t(stride_), 0);
        members_.assign(size_t(count_), 0);
        fixed_.assign(size_t(count_), 0);
        changed_.assign(size_t(count_), 1);
        shift_.assign(size_t(count_), 0);
        half_.assign(size_t(count_), 0);
        owner_.assign(size_t(cells_), 0);
        cellSummary_.assign(size_t(cells_) * 6, 0);
        centreSummary_.assign(size_t(count_) * 6, 0);
        for (int c = 0; c < cells_; ++c)
            summarise(cell(c), &cellSummary_[size_t(c) * 6]);
        upper_.assign(size_t(cells_), 0);
        lower_.assign(size_t(cells_), 0);
        served_.assign(size_t(cells_), 0);
        if (int64_t(cells_) * count_ <= kMostBounds)
            near_.assign(size_t(cells_) * size_t(count_), 0.0f);
        shiftBy_.assign(size_t(count_), 0);
        shiftAll_.assign(size_t(count_), 0);
        shifted_.assign(size_t(count_), 0);
        const bool oldUsable = oldFont && oldFont->fontImage.valid && oldFont->fontImage.width == image.width &&
                               oldFont->fontImage.height == image.height;
        for (int k = 0; k < count_; ++k) {
            const Cluster& cluster = set.clusters[k];
            const int oldBlock = int(cluster.flags >> 6);
            if ((cluster.flags & clusterflag::OldCharacter) && oldUsable && oldBlock < grid_.blocks) {
                fixed_[size_t(k)] = 1;
                gather(oldFont->fontImage, oldBlock, centreOf(k));
                refreshSummary(k);
            }
        }
        for (int c = 0; c < cells_; ++c) {
            const int k = set.analysis->cell(c).cluster;
            owner_[size_t(c)] = k < count_ ? k : count_ - 1;
            add(c, owner_[size_t(c)], 1);
        }
    }

    int count() const { return count_; }
    bool stopped() const { return stopped_; }
    bool boundsEach() const { return !near_.empty(); }
    int cells() const { return cells_; }
    int owner(int c) const { return owner_[size_t(c)]; }
    int members(int k) const { return members_[size_t(k)]; }
    bool fixed(int k) const { return fixed_[size_t(k)] != 0; }
    const int16_t* centre(int k) const { return &centre_[size_t(k) * size_t(stride_)]; }
    const int16_t* cell(int c) const { return &x_[size_t(c) * size_t(stride_)]; }
    // Pixel p of a character's plane (0 Y, 1 U, 2 V); a plane not searched is 0.
    int value(int k, int plane, int p) const { return plane < planes_ ? centre(k)[plane * pixels_ + p] : 0; }
    int32_t distance(int c, int k) const { return squaredDistance<false>(cell(c), centre(k), stride_, 0); }
    // A lower bound of the squared distance of a cell to a character from their summaries.
    double floorOf(int c, int k) const { return floorOf(&cellSummary_[size_t(c) * 6], &centreSummary_[size_t(k) * 6]); }

    // Centres to the rounded means of the members; how far each moved, and the largest two.
    void updateCentres()
    {
        maxShift_ = secondShift_ = 0;
        maxShifted_ = -1;
        for (int k = 0; k < count_; ++k) {
            shift_[size_t(k)] = 0;
            if (!changed_[size_t(k)] || fixed(k) || members(k) == 0)
                continue;
            changed_[size_t(k)] = 0;
            int16_t* c = centreOf(k);
            const int32_t* s = &sum_[size_t(k) * size_t(stride_)];
            int32_t moved = 0;
            // (2|s| + n) / 2n rounded down: the reciprocal's error stays far below the 1 / 2n
            // by which a quotient that is no integer misses one.
            const double reciprocal = 1.0 / (2.0 * members(k));
            for (int i = 0; i < values_; ++i) {
                const int32_t whole = int32_t((2.0 * std::abs(s[i]) + members(k)) * reciprocal + 1e-9);
                const int16_t m = int16_t(s[i] < 0 ? -whole : whole);
                moved += (int32_t(m) - c[i]) * (int32_t(m) - c[i]);
                c[i] = m;
            }
            refreshSummary(k);
            const double d = std::sqrt(double(moved));
            shift_[size_t(k)] = d;
            if (d > maxShift_) {
                secondShift_ = maxShift_;
                maxShift_ = d;
                maxShifted_ = k;
            } else if (d > secondShift_) {
                secondShift_ = d;
            }
        }
        std::fill(changed_.begin(), changed_.end(), 0);
    }

    // Every cell to its nearest centre, searched in full; the bounds become exact.
    int assignAll()
    {
        int moved = 0;
        for (int c = 0; c < cells_; ++c)
            moved += search(c, distance(c, owner(c)));
        return moved;
    }

    // Lloyd's passes until no cell moves (or passes run out): the centres follow their members,
    // and a cell is searched only when its bounds no longer prove its centre the nearest.
    // The observer, when given, is told after every pass (done of total) and may stop them.
    int converge(int passes, PassObserver* observer = nullptr, int total = 0)
    {
        int done = 0;
        while (done < passes) {
            followCentres();
            halfGaps(done == 0);
            ++done;
            int moved = 0;
            for (int c = 0; c < cells_; ++c) {
                const int k = owner(c);
                // A slack far below the gap between the roots of two distinct integers.
                const double proven = std::max(half_[size_t(k)], lower_[size_t(c)]) - 1e-6;
                if (upper_[size_t(c)] <= proven)
                    continue;
                const int32_t own = distance(c, k);
                upper_[size_t(c)] = std::sqrt(double(own));
                if (upper_[size_t(c)] <= proven)
                    continue;
                moved += search(c, own);
            }
            moved += refillEmpty();
            if (moved == 0)
                break;
            if (observer && !observer->passDone(done, total)) {
                stopped_ = true;
                break;
            }
        }
        followCentres();
        return done;
    }

    // The squared error of the picture rebuilt from the centres.
    int64_t error() const
    {
        int64_t total = 0;
        for (int c = 0; c < cells_; ++c)
            total += distance(c, owner(c));
        return total;
    }

    // A round of moves. Removing a character costs what its members lose by going to their
    // second nearest; a character put on the worst-served cell of another gains what every cell
    // nearer to it than to its own saves. The largest gains are paired with the smallest costs
    // while the gain is larger, at most `moves` pairs, no character in two of them; then the
    // centres settle again, and the round is kept when the error went down.
    bool swapRound(int moves, int passes, int64_t& best)
    {
        // A failed round gave the state back as it was: what was measured of it still holds.
        if (!measured_) {
            // Every cell's own and second-nearest distance, exactly (the state has converged).
            std::fill(loss_.begin(), loss_.end(), 0);
            std::fill(clusterError_.begin(), clusterError_.end(), 0);
            std::fill(worst_.begin(), worst_.end(), -1);
            std::fill(worstError_.begin(), worstError_.end(), -1);
            for (int c = 0; c < cells_; ++c) {
                const int k = owner(c);
                const int32_t own = distance(c, k);
                int32_t second = kFar;
                int secondOwner = k;
                float* bound = near_.empty() ? nullptr : nearRow(c);
                double secondRoot = 1e300;
                if (bound && count_ > 1) {
                    // The second nearest of the last measure first, or else the character of the
                    // lowest bound: its distance then rules out most others by their bounds.
                    int first = second_[size_t(c)];
                    if (first < 0 || first == k) {
                        first = k == 0 ? 1 : 0;
                        float least = bound[first];
                        for (int j = 0; j < count_; ++j)
                            if (j != k && bound[j] < least) {
                                least = bound[j];
                                first = j;
                            }
                    }
                    second = distance(c, first);
                    secondOwner = first;
                    secondRoot = std::sqrt(double(second));
                    bound[first] = below(secondRoot);
                }
                for (int j = 0; j < count_; ++j) {
                    if (j == secondOwner && j != k)
                        continue;
                    if (j == k || (bound && bound[j] >= secondRoot) || floorOf(c, j) >= double(second))
                        continue;
                    const int32_t d = squaredDistance<true>(cell(c), centre(j), stride_, second);
                    if (bound)
                        bound[j] = below(std::sqrt(double(d)));
                    if (d < second) {
                        secondRoot = std::sqrt(double(d));
                        second = d;
                        secondOwner = j;
                    }
                }
                own_[size_t(c)] = own;
                second_[size_t(c)] = secondOwner;
                upper_[size_t(c)] = std::sqrt(double(own));
                lower_[size_t(c)] = std::sqrt(double(second == kFar ? own : second));
                loss_[size_t(k)] += int64_t(second == kFar ? own : second) - own;
                clusterError_[size_t(k)] += own;
                if (own > worstError_[size_t(k)]) {
                    worstError_[size_t(k)] = own;
                    worst_[size_t(k)] = c;
                }
            }
            std::iota(byLoss_.begin(), byLoss_.end(), 0);
            std::sort(byLoss_.begin(), byLoss_.end(), [this](int a, int b) {
                return loss_[size_t(a)] != loss_[size_t(b)] ? loss_[size_t(a)] < loss_[size_t(b)] : a < b;
            });
            std::iota(byError_.begin(), byError_.end(), 0);
            std::sort(byError_.begin(), byError_.end(), [this](int a, int b) {
                return clusterError_[size_t(a)] != clusterError_[size_t(b)] ? clusterError_[size_t(a)] > clusterError_[size_t(b)]
                                                                            : a < b;
            });
            // The gains of the worst-served cells of the characters with the largest error.
            candidates_ = 0;
            for (int i = 0; i < count_ && candidates_ < 2 * moves; ++i) {
                const int t = byError_[size_t(i)];
                if (members(t) < 2 || worstError_[size_t(t)] <= 0)
                    continue;
                const int16_t* x = cell(worst_[size_t(t)]);
                const float* summary = &cellSummary_[size_t(worst_[size_t(t)]) * 6];
                int64_t gain = 0;
                for (int c = 0; c < cells_; ++c) {
                    const int32_t own = own_[size_t(c)];
                    if (floorOf(&cellSummary_[size_t(c) * 6], summary) >= double(own))
                        continue;
                    const int32_t d = squaredDistance<true>(cell(c), x, stride_, own);
                    if (d < own)
                        gain += own - d;
                }
                gain_[size_t(t)] = gain;
                byGain_[size_t(candidates_++)] = t;
            }
            std::sort(byGain_.begin(), byGain_.begin() + candidates_, [this](int a, int b) {
                return gain_[size_t(a)] != gain_[size_t(b)] ? gain_[size_t(a)] > gain_[size_t(b)] : a < b;
            });
            measured_ = true;
        }
        save();
        std::fill(used_.begin(), used_.end(), 0);
        int made = 0, victim = 0;
        for (int i = 0; i < candidates_ && made < moves; ++i) {
            const int t = byGain_[size_t(i)];
            if (used_[size_t(t)])
                continue;
            while (victim < count_ && (fixed(byLoss_[size_t(victim)]) || used_[size_t(byLoss_[size_t(victim)])] ||
                                       byLoss_[size_t(victim)] == t))
                ++victim;
            if (victim >= count_)
                break;
            const int v = byLoss_[size_t(victim)];
            ++victim;
            used_[size_t(v)] = 2;
            used_[size_t(t)] = 1;
            // The characters that take the victim's cells: their cost has changed.
            for (int c = 0; c < cells_; ++c)
                if (owner(c) == v && !used_[size_t(second_[size_t(c)])])
                    used_[size_t(second_[size_t(c)])] = 1;
            victims_[size_t(made++)] = v;
            std::memcpy(centreOf(v), cell(worst_[size_t(t)]), sizeof(int16_t) * size_t(stride_));
            refreshSummary(v);
            changed_[size_t(v)] = 1;
            split(t, v);
            used_[size_t(t)] = 2;
            victims_[size_t(made++)] = t;
        }
        if (made == 0)
            return false;
        relocate(made);
        // A few passes tell most rounds; one that comes near the error it has to beat settles.
        converge(std::min(passes, kTrialPasses));
        int64_t after = error();
        if (after >= best && after - best < best / 50) {
            converge(passes);
            after = error();
        }
        if (after < best) {
            best = after;
            measured_ = false;
            return true;
        }
        restore();
        return false;
    }

    // Per-channel squared differences of a cell and its centre.
    void channelErrors(int c, int32_t parts[3]) const
    {
        const int16_t* x = cell(c);
        const int16_t* k = centre(owner(c));
        parts[1] = parts[2] = 0;
        for (int ch = 0; ch < planes_; ++ch) {
            int32_t s = 0;
            for (int i = ch * pixels_; i < (ch + 1) * pixels_; ++i)
                s += (int32_t(x[i]) - k[i]) * (int32_t(x[i]) - k[i]);
            parts[ch] = s;
        }
    }

    // Buffers of the swap rounds, allocated only when there are rounds.
    void prepareSwaps()
    {
        const size_t k = size_t(count_);
        loss_.assign(k, 0);
        clusterError_.assign(k, 0);
        worst_.assign(k, -1);
        worstError_.assign(k, -1);
        byLoss_.assign(k, 0);
        byError_.assign(k, 0);
        used_.assign(k, 0);
        victims_.assign(2 * k, 0);
        gain_.assign(k, 0);
        splitSum_.assign(2 * size_t(stride_), 0);
        byGain_.assign(k, 0);
        own_.assign(size_t(cells_), 0);
        second_.assign(size_t(cells_), -1);
        savedOwner_.assign(owner_.size(), 0);
        savedCentre_.assign(centre_.size(), 0);
        savedSum_.assign(sum_.size(), 0);
        savedMembers_.assign(members_.size(), 0);
        savedUpper_.assign(upper_.size(), 0);
        savedLower_.assign(lower_.size(), 0);
        savedHalf_.assign(half_.size(), 0);
        savedNear_.assign(near_.size(), 0);
    }

private:
    int16_t* centreOf(int k) { return &centre_[size_t(k) * size_t(stride_)]; }

    // Whether any pixel of the grid has a U or V other than 0.
    bool hasChroma(const CYuvImage& image) const
    {
        for (int y = 0; y < grid_.blocks / grid_.cols * grid_.cellH; ++y)
            for (int x = 0; x < grid_.cols * grid_.cellW; ++x)
                if (image.uPlane[image.index(x, y)] != 0 || image.vPlane[image.index(x, y)] != 0)
                    return true;
        return false;
    }

    // A cell or font block as Y, U and V values, the rest of the stride zero.
    void gather(const CYuvImage& image, int block, int16_t* to) const
    {
        const int x = grid_.left(block), y = grid_.top(block);
        for (int j = 0, p = 0; j < grid_.cellH; ++j) {
            const int row = image.index(x, y + j);
            for (int i = 0; i < grid_.cellW; ++i, ++p) {
                to[p] = image.yPlane[row + i];
                if (planes_ == 3) {
                    to[pixels_ + p] = image.uPlane[row + i];
                    to[2 * pixels_ + p] = image.vPlane[row + i];
                }
            }
        }
    }

    void add(int c, int k, int sign)
    {
        const int16_t* x = cell(c);
        int32_t* s = &sum_[size_t(k) * size_t(stride_)];
        for (int i = 0; i < values_; ++i)
            s[i] += sign * x[i];
        members_[size_t(k)] += sign;
        changed_[size_t(k)] = 1;
    }

    void move(int c, int to)
    {
        add(c, owner(c), -1);
        add(c, to, 1);
        owner_[size_t(c)] = to;
    }

    // The nearest and second-nearest centre of a cell, own the distance to its own; ties keep
    // the cell where it is. 1 when it moved.
    int search(int c, int32_t own)
    {
        const int k = owner(c);
        int best = k;
        int32_t bestDistance = own;
        const int16_t* x = cell(c);
        if (!near_.empty()) {
            // A character whose bound is no nearer than the best so far is not measured; its bound
            // still bounds the second nearest from below.
            float* bound = nearRow(c);
            double bestRoot = std::sqrt(double(own)), lowest = 1e300;
            for (int j = 0; j < count_; ++j) {
                if (j == k)
                    continue;
                if (bound[j] >= bestRoot) {
                    lowest = std::min(lowest, double(bound[j]));
                    continue;
                }
                const double floor = floorOf(c, j);
                if (floor >= double(bestDistance)) {
                    bound[j] = std::max(bound[j], below(std::sqrt(floor)));
                    lowest = std::min(lowest, std::sqrt(floor));
                    continue;
                }
                const int32_t d = squaredDistance<true>(x, centre(j), stride_, bestDistance);
                const double root = std::sqrt(double(d));
                bound[j] = below(root);
                if (d < bestDistance) {
                    lowest = std::min(lowest, bestRoot);
                    bestDistance = d;
                    bestRoot = root;
                    best = j;
                } else {
                    lowest = std::min(lowest, root);
                }
            }
            upper_[size_t(c)] = bestRoot;
            lower_[size_t(c)] = lowest;
            if (best == k)
                return 0;
            bound[k] = below(std::sqrt(double(own)));
            move(c, best);
            return 1;
        }
        int32_t second = kFar;
        for (int j = 0; j < count_; ++j) {
            if (j == k || floorOf(c, j) >= double(second))
                continue;
            const int32_t d = squaredDistance<true>(x, centre(j), stride_, second);
            if (d >= second)
                continue;
            if (d < bestDistance) {
                second = bestDistance;
                bestDistance = d;
                best = j;
            } else {
                second = d;
            }
        }
        upper_[size_t(c)] = std::sqrt(double(bestDistance));
        lower_[size_t(c)] = std::sqrt(double(second == kFar ? bestDistance : second));
        if (best == k)
            return 0;
        move(c, best);
        return 1;
    }

    // Per channel, the sum of a vector and the norm of what is left of it around its mean: the
    // squared distance of two vectors is at least (difference of sums)² / pixels plus the
    // squared difference of those norms, channel by channel.
    void summarise(const int16_t* x, float* to) const
    {
        std::fill(to, to + 6, 0.0f);
        for (int ch = 0; ch < planes_; ++ch) {
            int64_t sum = 0, squares = 0;
            for (int i = ch * pixels_; i < (ch + 1) * pixels_; ++i) {
                sum += x[i];
                squares += int64_t(x[i]) * x[i];
            }
            const double spread = double(squares) - double(sum) * double(sum) / pixels_;
            to[ch] = float(sum);
            to[3 + ch] = float(std::sqrt(std::max(0.0, spread)));
        }
    }

    double floorOf(const float* a, const float* b) const
    {
        double total = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const double ds = double(a[ch]) - b[ch], dn = double(a[3 + ch]) - b[3 + ch];
            total += ds * ds / pixels_ + dn * dn;
        }
        return total * (1 - 1e-5);
    }

    void refreshSummary(int k) { summarise(centre(k), &centreSummary_[size_t(k) * 6]); }

    float* nearRow(int c) { return &near_[size_t(c) * size_t(count_)]; }
    // A root as a float no larger than it, with room for the rounding of later subtractions.
    static float below(double root) { return float(root * (1 - 1e-5)); }

    // Half the distance of every centre to its nearest other centre: a cell within it of its
    // own centre can have no nearer one. Beyond the first pass only the rows of the centres that
    // moved are measured; the others keep their bound, lowered where a moved centre came nearer.
    void halfGaps(bool full)
    {
        for (int a = 0; a < count_; ++a)
            if (full || shift_[size_t(a)] > 0)
                half_[size_t(a)] = 1e300;
        for (int a = 0; a < count_; ++a) {
            const bool moved = full || shift_[size_t(a)] > 0;
            if (!moved)
                continue;
            for (int b = 0; b < count_; ++b) {
                if (b == a || (b < a && (full || shift_[size_t(b)] > 0)))
                    continue;   // that pair was measured in b's row
                const double d = 0.5 * std::sqrt(double(squaredDistance<false>(centre(a), centre(b), stride_, 0)));
                half_[size_t(a)] = std::min(half_[size_t(a)], d);
                half_[size_t(b)] = std::min(half_[size_t(b)], d);
            }
        }
    }

    // The centres to their members' means, and the bounds moved as far as the centres moved.
    void followCentres()
    {
        updateCentres();
        if (maxShift_ == 0)
            return;
        for (int c = 0; c < cells_; ++c) {
            const int k = owner(c);
            upper_[size_t(c)] += shift_[size_t(k)];
            lower_[size_t(c)] -= k == maxShifted_ ? secondShift_ : maxShift_;
        }
        if (near_.empty())
            return;
        int shifted = 0;
        for (int k = 0; k < count_; ++k)
            if (shift_[size_t(k)] > 0) {
                shifted_[size_t(shifted)] = k;
                shiftBy_[size_t(shifted++)] = float(shift_[size_t(k)] * (1 + 1e-5));
            }
        if (shifted * 4 > count_) {
            // Most characters moved: every bound, in a loop the compiler vectorises.
            for (int k = 0; k < count_; ++k)
                shiftAll_[size_t(k)] = float(shift_[size_t(k)] * (1 + 1e-5));
            for (int c = 0; c < cells_; ++c) {
                float* bound = nearRow(c);
                for (int k = 0; k < count_; ++k)
                    bound[k] -= shiftAll_[size_t(k)];
            }
            return;
        }
        for (int c = 0; c < cells_; ++c) {
            float* bound = nearRow(c);
            for (int i = 0; i < shifted; ++i)
                bound[shifted_[size_t(i)]] -= shiftBy_[size_t(i)];
        }
    }

    // Two-means on the members of character t, from its centre and the centre already put on
    // its worst-served cell (character v): the two centres share t's cells from the start.
    void split(int t, int v)
    {
        int16_t* a = centreOf(t);
        int16_t* b = centreOf(v);
        const int n = values_;
        for (int pass = 0; pass < 3; ++pass) {
            std::fill(splitSum_.begin(), splitSum_.end(), 0);
            int32_t countA = 0, countB = 0;
            for (int c = 0; c < cells_; ++c) {
                if (owner(c) != t)
                    continue;
                const int16_t* x = cell(c);
                const bool toB = squaredDistance<false>(x, b, stride_, 0) < squaredDistance<false>(x, a, stride_, 0);
                int32_t* sum = &splitSum_[toB ? size_t(stride_) : 0];
                for (int i = 0; i < n; ++i)
                    sum[i] += x[i];
                ++(toB ? countB : countA);
            }
            if (countA == 0 || countB == 0)
                break;
            for (int i = 0; i < n; ++i) {
                a[i] = roundedMean(splitSum_[size_t(i)], countA);
                b[i] = roundedMean(splitSum_[size_t(stride_ + i)], countB);
            }
        }
        refreshSummary(t);
        refreshSummary(v);
        changed_[size_t(t)] = 1;
    }

    // After characters were put on new places: a member of one of them searches in full, every
    // other cell compares only the moved characters, as no other character changed.
    void relocate(int moved)
    {
        for (int c = 0; c < cells_; ++c) {
            const int k = owner(c);
            const int32_t own = distance(c, k);
            if (!near_.empty())
                for (int i = 0; i < moved; ++i)
                    nearRow(c)[victims_[size_t(i)]] = 0;
            if (used_[size_t(k)] == 2) {
                search(c, own);
                continue;
            }
            int best = k;
            int32_t bestDistance = own;
            double lower = lower_[size_t(c)];
            for (int i = 0; i < moved; ++i) {
                const int v = victims_[size_t(i)];
                // A distance given up early is still a lower bound of the whole.
                const double floor = floorOf(c, v);
                const int32_t d = floor >= double(bestDistance)
                                      ? int32_t(std::min(floor, double(kFar - 1)))
                                      : squaredDistance<true>(cell(c), centre(v), stride_, bestDistance);
                if (!near_.empty())
                    nearRow(c)[v] = below(std::sqrt(double(d)));
                if (d < bestDistance) {
                    lower = std::min(lower, std::sqrt(double(bestDistance)));
                    bestDistance = d;
                    best = v;
                } else {
                    lower = std::min(lower, std::sqrt(double(d)));
                }
            }
            upper_[size_t(c)] = std::sqrt(double(bestDistance));
            lower_[size_t(c)] = lower;
            if (best != k) {
                if (!near_.empty())
                    nearRow(c)[k] = below(std::sqrt(double(own)));
                move(c, best);
            }
        }
    }

    // A character left without members takes the cell served worst of a character that keeps
    // others, measured exactly: by a loose bound it could take a cell already shown exactly and
    // become a copy of another character. The number of cells moved.
    int refillEmpty()
    {
        bool empty = false;
        for (int k = 0; k < count_ && !empty; ++k)
            empty = members(k) == 0 && !fixed(k);
        if (!empty)
            return 0;
        for (int c = 0; c < cells_; ++c) {
            upper_[size_t(c)] = std::sqrt(double(distance(c, owner(c))));
            served_[size_t(c)] = upper_[size_t(c)];
        }
        int moved = 0;
        for (int k = 0; k < count_; ++k) {
            if (members(k) != 0 || fixed(k))
                continue;
            int worst = -1;
            double worstDistance = 0;
            for (int c = 0; c < cells_; ++c)
                if (served_[size_t(c)] > worstDistance && members(owner(c)) > 1) {
                    worstDistance = served_[size_t(c)];
                    worst = c;
                }
            if (worst < 0)
                break;   // every cell already shown exactly
            if (!near_.empty())
                nearRow(worst)[owner(worst)] = 0;
            move(worst, k);
            upper_[size_t(worst)] = 0;
            lower_[size_t(worst)] = 0;
            ++moved;
            // The cells the new character will serve better are not the worst any more.
            for (int c = 0; c < cells_; ++c)
                served_[size_t(c)] = std::min(
                    served_[size_t(c)], std::sqrt(double(squaredDistance<false>(cell(c), cell(worst), stride_, 0))));
        }
        return moved;
    }

    // What a round changes, and the copy it goes back to when it fails.
    auto live() { return std::tie(upper_, lower_, half_, near_, owner_, centre_, sum_, members_); }
    auto saved() { return std::tie(savedUpper_, savedLower_, savedHalf_, savedNear_, savedOwner_, savedCentre_, savedSum_, savedMembers_); }
    void save() { saved() = live(); }

    void restore()
    {
        live() = saved();
        std::fill(changed_.begin(), changed_.end(), 0);
    }

    BlockGrid grid_;
    int pixels_, cells_, count_, planes_ = 3, values_ = 0, stride_ = 0;
    std::vector<int16_t> x_, centre_;
    std::vector<float> cellSummary_, centreSummary_;   // six values each: sums, then norms
    std::vector<int32_t> sum_, members_;
    std::vector<int> owner_;
    std::vector<char> fixed_, changed_;
    std::vector<double> shift_, half_, upper_, lower_, served_;
    // Per cell and character, a lower bound of their distance (when the picture is small enough).
    std::vector<float> near_, shiftBy_, shiftAll_;
    std::vector<int> shifted_;
    double maxShift_ = 0, secondShift_ = 0;
    int maxShifted_ = -1;
    bool stopped_ = false;
    // Swap rounds.
    std::vector<int64_t> loss_, clusterError_;
    std::vector<int32_t> worst_, worstError_;
    std::vector<int> byLoss_, byError_, victims_, byGain_, second_;
    std::vector<int64_t> gain_;
    int candidates_ = 0;
    bool measured_ = false;
    std::vector<int32_t> splitSum_;
    std::vector<int32_t> own_;
    std::vector<double> savedUpper_, savedLower_, savedHalf_;
    std::vector<float> savedNear_;
    std::vector<char> used_;
    std::vector<int> savedOwner_;
    std::vector<int16_t> savedCentre_;
    std::vector<int32_t> savedSum_, savedMembers_;
};

} // namespace

FontSearchResult CClusterSet::SearchFont(const CYuvImage& image, const FontSearch& search, const CClusterSet* oldFont,
                                         PassObserver* observer)
{
    FontSearchResult result;
    if (clusterCount == 0 || !analysis || analysis->state < AnalysisComplete || !image.valid ||
        !BlockGrid(*analysis).fits(image) || cellCount != analysis->cellCount() ||
        !fontImage.Allocate(image.width, image.height))
        return result;
    const BlockGrid grid(*analysis);
    for (int added = 0; added < search.grow && clusterCount < maxClusters && clusterCount < cellCount; ++added)
        if (NewCluster(ClusterVector{}, -1) < 0)
            break;
    Quantiser q(*this, image, oldFont);
    q.updateCentres();
    q.assignAll();
    // Without a bound per cell and character a pass costs many times more: a large picture
    // takes fewer of them.
    const int passes = q.boundsEach() ? search.maxPasses : std::min(search.maxPasses, kPassesWithoutBounds);
    // Progress: the passes of the first convergence count up to their limit (fewer when it
    // settles sooner), the rounds after them.
    const int total = passes + search.swapRounds;
    result.passes = q.converge(passes, observer, total);
    int64_t error = q.error();
    bool stopped = q.stopped();
    if (!stopped && observer && result.passes < passes)
        stopped = !observer->passDone(passes, total);
    if (!stopped && search.swapRounds > 0) {
        q.prepareSwaps();
        // A quarter of the characters may move in the first round; a round that fails halves it.
        int moves = std::max(1, q.count() / 4);
        for (int round = 0; round < search.swapRounds && moves > 0; ++round) {
            ++result.rounds;
            if (q.swapRound(moves, passes, error))
                ++result.kept;
            else
                moves /= 2;
            if (observer && !observer->passDone(passes + 1 + round, total)) {
                stopped = true;
                break;
            }
        }
    }
    if (result.kept > 0 && !stopped) {
        q.converge(passes);
        error = q.error();
    }
    result.error = error;
    result.stopped = stopped;

    // Back into the clusters: members, centres, energies and the font's blocks.
    EmptyMemberLists();
    const float pixels = float(pixelsPerCell);
    energyCount = 0;
    for (int k = 0; k < clusterCount; ++k) {
        Cluster& cluster = clusters[k];
        const int x = grid.left(k), y = grid.top(k);
        if (!q.fixed(k)) {
            int32_t dc[3] = {0, 0, 0};
            for (int j = 0, p = 0; j < grid.cellH; ++j) {
                const int row = fontImage.index(x, y + j);
                for (int i = 0; i < grid.cellW; ++i, ++p) {
                    fontImage.yPlane[row + i] = uint8_t(std::clamp(q.value(k, 0, p), 0, 255));
                    fontImage.uPlane[row + i] = int8_t(std::clamp(q.value(k, 1, p), -128, 127));
                    fontImage.vPlane[row + i] = int8_t(std::clamp(q.value(k, 2, p), -128, 127));
                    dc[0] += fontImage.yPlane[row + i];
                    dc[1] += fontImage.uPlane[row + i];
                    dc[2] += fontImage.vPlane[row + i];
                }
            }
            ClusterVector& v = cluster.centre;
            v = ClusterVector{float(dc[0]), float(dc[1]), float(dc[2]), 0, 0, 0};
            const float mY = v.dcY / pixels, mU = v.dcU / pixels, mV = v.dcV / pixels;
            for (int p = 0; p < pixelsPerCell; ++p) {
                const float dY = mY - float(q.value(k, 0, p)), dU = mU - float(q.value(k, 1, p));
                const float dV = mV - float(q.value(k, 2, p));
                v.acY += dY * dY;
                v.acU += dU * dU;
                v.acV += dV * dV;
            }
            cluster.dcEnergy = std::fabs(v.dcY) + 0.75f * (std::fabs(v.dcU) + std::fabs(v.dcV));
            cluster.totalEnergy = std::sqrt(v.acY + v.acU + v.acV) * sqrtPixels + cluster.dcEnergy;
        } else {
            copyBlock(oldFont->fontImage, int(cluster.flags >> 6), fontImage, k, grid);
        }
        EnergyInsert(EnergyEntry{cluster.totalEnergy, k});
    }
    for (int c = 0; c < cellCount; ++c) {
        CellStats& cell = analysis->cell(c);
        const Cluster& k = clusters[q.owner(c)];
        int32_t parts[3];
        q.channelErrors(c, parts);
        const ClusterVector d{float(cell.y.sum) - k.centre.dcY, float(cell.u.sum) - k.centre.dcU,
                              float(cell.v.sum) - k.centre.dcV, float(parts[0]), float(parts[1]), float(parts[2])};
        cell.flags &= clusterflag::KeptOnLeaving;
        AddCell(c, q.owner(c), &d);
    }
    fontImage.MarkValid();
    for (int k = clusterCount - 1; k >= 0; --k)
        if (clusters[k].memberCount == 0)
            DeleteCluster(k);
    return result;
}
