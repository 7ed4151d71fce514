/*
 * Limits one cell to at most M colours by dithering a bordered copy of it again and again with
 * different colour lists. Each trial leaves its histogram, error and slot behind, and commit turns
 * that histogram into the list A of used colours on which the next search builds. A cell that
 * needs more than M colours goes through pairSearch for M = 2, or through removalRounds and then
 * refinement for 3 and 4. The accepted result is read from the last trial, so a search that ends
 * on some other candidate has to repeat its winner first. The free functions hold the rules for
 * removing, scoring and keeping colours and touch no state of the run.
 */
#include "chips/ReduceCell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chips/CellCopy.h"

namespace {

// Marks a set that must not win. The searches compare with a strict less-than, so such a score
// never beats the starting value.
constexpr float kNoScore = 1e30f;

// Both ends count as inside, and a and b may come in either order.
bool between(int x, int a, int b) { return std::min(a, b) <= x && x <= std::max(a, b); }
bool isGrey(const ChipColor& c) { return c.u == 0 && c.v == 0; }
// Zero is opposite to nothing.
bool strictlyOpposite(int a, int b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }
bool contains(const uint8_t* list, int n, int colour)
{
    for (int i = 0; i < n; ++i)
        if (list[i] == colour)
            return true;
    return false;
}

class Reduction {
public:
    // P is capped at 16 because the histogram, A and the search arrays have 16 places.
    Reduction(CellWork& work, int col, int row, const CellStats& stats)
        : w(work), colours(work.chip->colours), N(work.cellW * work.cellH), M(work.maxColours),
          P(std::min<int>(work.chip->count, 16))
    {
        const int x0 = col * work.cellW, y0 = row * work.cellH;
        source = PixelRect{x0, y0, x0 + work.cellW, y0 + work.cellH};
        // Starts at 1, 1 so that a one-pixel border on the left and top can take the error leaving
        // the cell; at 0 ditherRect would close those sides.
        inner = PixelRect{1, 1, work.cellW + 1, work.cellH + 1};
        const float m = float(stats.y.sum) / float(N);
        const float s = std::sqrt(stats.y.deviation / float(N));
        // The luma range the cell's colours should span: mean plus and minus two standard
        // deviations, cut to the real extremes. Mean 100, deviation 10, minimum 90 and maximum 115
        // give 90..115, not 80..120.
        lo = std::max(m - 2 * s, float(stats.y.min));
        hi = std::min(m + 2 * s, float(stats.y.max));
    }

    CellOutcome run(uint32_t signature, int signaturePosition, CellChoice& choice);

private:
    bool trial(const uint8_t* list, int k, bool final);
    int usedColours() const;
    float score() const;
    void commit();
    bool pairSearch();
    bool removalRounds();
    bool refinement();
    bool findDecision(int i, RemovalDecision& decision) const;
    int applyDecision(const RemovalDecision& decision, uint8_t* list) const;
    template <typename Accept>
    bool searchColour(uint8_t* list, int baseCount, Accept accept, bool byErr, int& colour, float& value);
    // Compares with the full luma of the chip colours, not with the halved value the ditherer
    // works on.
    bool spansCell(int c1, int c) const { return spansCellLuma(colours[c1].y, colours[c].y, lo, hi); }

    CellWork& w;
    const ChipColor* colours;
    const int N, M, P;
    PixelRect source{}, inner{};
    float lo = 0, hi = 0;

    // The last trial.
    uint8_t histogram[16] = {};
    float err = 0;
    ChipPalette* slot = nullptr;
    // True when the last trial dithered through the slot's own table; run records the slot only
    // then.
    bool lastOnSlot = false;

    // The last committed dither: used colours in descending index, their counts.
    uint8_t A[16] = {};
    // Parallel to A: cnt[i] is the count of colour A[i], so both must be changed together.
    int cnt[16] = {};
    int K = 0;
    int mean = 0;
    // Sum of the distances of the counts from mean; 0 for a perfectly even cell.
    float imbalance = 0;
};

// One dither of the cell with the colours of list (k of them), or the whole palette when
// list is null. Sets of M colours use a cached table when there is one; a final trial builds
// one. False when the cache has no room or a table cannot be built.
bool Reduction::trial(const uint8_t* list, int k, bool final)
{
    // The dither overwrites the copy, so each trial needs a fresh one.
    copyCell(*w.cellImage, *w.picture, source, 1, 1, -1, -1, -1, -1);
    clearBorder(*w.cellImage, inner, true, true);
    slot = w.cache->newSlot(*w.chip);
    if (!slot)
        return false;
    ChipPalette* palette = w.chip;
    const uint8_t* ditherList = list;
    int listCount = list ? k : 0;
    if (list && k == M) {
        // Sorting makes the key independent of list order: 7, 3 and 3, 7 both become 3, 3, 3, 7.
        Ditherer::sortSubset(slot->subset, 4, list, k);
        const int known = w.cache->findSubset(subsetKey(slot->subset));
        if (known >= 0) {
            // Only the table is taken from the record; count and subsetCount are set just in the
            // branch that builds a table.
            slot->table = w.cache->records[known].table;
            palette = slot;
        } else if (final) {
            slot->subsetCount = int8_t(k);
            slot->count = uint8_t(k);
            if (!buildNearestTable(*slot, list))
                return false;
            palette = slot;
        }
        if (palette == slot) {
            // A table made for exactly these colours can yield no others, so the list test is not
            // needed.
            ditherList = nullptr;
            listCount = 0;
        }
    }
    palette->subsetCount = 0;
    lastOnSlot = palette == slot;
    // Set directly and not through init, which keeps the strengths. The ditherer's image must
    // already be the cell copy, as inner is counted in it.
    w.ditherer->palette = palette;
    const int cost = w.ditherer->ditherRect(inner, true, true, histogram, 0, listCount, ditherList);
    // Cost per pixel, so that the size of the cell does not matter.
    err = float(cost) / float(N);
    ++w.counters->otherTrials;
    return true;
}

int Reduction::usedColours() const
{
    int n = 0;
    for (int c = 0; c < 16; ++c)
        n += histogram[c] != 0;
    return n;
}

float Reduction::score() const { return scoreTrial(histogram, err, N, M); }

void Reduction::commit()
{
    K = 0;
    // Walks down from the highest index, which gives A its order. That order decides ties in the
    // searches below.
    for (int c = P - 1; c >= 0; --c)
        if (histogram[c & 15]) {
            A[K] = uint8_t(c);
            cnt[K] = histogram[c & 15];
            ++K;
        }
    // Rounded: 64 pixels in three colours give (64 + 1) / 3 = 21. Counts 40, 14 and 10 then have
    // the imbalance 19 + 7 + 11 = 37.
    mean = K > 0 ? (N + K / 2) / K : 0;
    imbalance = 0;
    for (int i = 0; i < K; ++i)
        imbalance += float(std::abs(cnt[i] - mean));
}

// Tries list[0..baseCount-1] + [c] for every colour c that accept allows, colours in rising
// order, and picks the lowest score (or err) scanning down from the highest colour; when
// nothing scores, the last colour tried stays. colour is -1 when none was tried.
template <typename Accept>
bool Reduction::searchColour(uint8_t* list, int baseCount, Accept accept, bool byErr, int& colour, float& value)
{
    float values[16];
    bool tried[16] = {};
    colour = -1;
    for (int c = 0; c < P; ++c) {
        if (contains(list, baseCount, c) || !accept(c))
            continue;
        // On return this place holds the last colour tried, not the winner, and the histogram
        // belongs to that last trial too. Callers write the winner back and run the trial again
        // before they commit.
        list[baseCount] = uint8_t(c);
        if (!trial(list, baseCount + 1, false))
            return false;
        values[c] = byErr ? err : score();
        tried[c] = true;
        colour = c;
    }
    value = kNoScore;
    // Going down with a strict comparison gives equal scores to the higher colour index.
    for (int c = P - 1; c >= 0; --c)
        if (tried[c] && values[c] < value) {
            value = values[c];
            colour = c;
        }
    return true;
}

// M = 2: the best partner of every used colour, then the best pair.
bool Reduction::pairSearch()
{
    uint8_t list[2];
    int bestFirst = -1, bestSecond = -1;
    float bestScore = kNoScore;
    // Without a partner that spans the cell's luma, any partner will do.
    for (int pass = 0; pass < 2 && bestFirst < 0; ++pass) {
        const bool lumaRule = pass == 0;
        for (int i = K - 1; i >= 0; --i) {
            const int c1 = A[i];
            list[0] = uint8_t(c1);
            int partner;
            float s;
            // Leaves out c1 and the used colours already handled, so a pair of used colours is
            // tried once. With A = 9, 5, 2 the turn of 2 tries 9 and 5, the turn of 5 still tries
            // 9, and 9 gets only unused partners.
            auto accept = [&](int c) { return !contains(A + i, K - i, c) && (!lumaRule || spansCell(c1, c)); };
            if (!searchColour(list, 1, accept, false, partner, s))
                return false;
            if (partner < 0)
                continue;
            // The first partner found is taken even at kNoScore, which ends the passes; after that
            // only a lower score replaces it.
            if (bestFirst < 0 || s < bestScore) {
                bestFirst = c1;
                bestSecond = partner;
                bestScore = s;
            }
        }
    }
    if (bestFirst < 0) {
        // Only when the chip has a single colour: keep two of the used ones.
        bestFirst = A[0];
        bestSecond = A[1];
    }
    list[0] = uint8_t(bestFirst);
    list[1] = uint8_t(bestSecond);
    // Final, so that the chosen pair gets a table of its own if the cache has none.
    if (!trial(list, 2, true))
        return false;
    // Seen from the real histogram: the dither may map the whole cell to the second colour
    // although both were on offer.
    if (histogram[bestFirst & 15] == 0 && histogram[bestSecond & 15] != 0) {
        // The first colour went unused: look again for a partner of the one that stayed.
        list[0] = uint8_t(bestSecond);
        int partner = -1;
        float s = kNoScore;
        for (int pass = 0; pass < 2 && partner < 0; ++pass) {
            const bool lumaRule = pass == 0;
            auto accept = [&](int c) { return !lumaRule || spansCell(bestSecond, c); };
            if (!searchColour(list, 1, accept, false, partner, s))
                return false;
        }
        // A score below kNoScore means that both colours were really used in that trial.
        if (partner >= 0 && s < kNoScore) {
            list[1] = uint8_t(partner);
            if (!trial(list, 2, true))
                return false;
        } else {
            list[0] = uint8_t(bestFirst);
            if (!trial(list, 2, true))
                return false;
        }
    }
    commit();
    return true;
}

bool Reduction::findDecision(int i, RemovalDecision& decision) const
{
    return findRemoval(colours, A, K, M, i, decision);
}

// Copies A without the one or two places named; second = -1 matches no place. Returns the new
// length, K - 1 or K - 2, and keeps the order.
int Reduction::applyDecision(const RemovalDecision& decision, uint8_t* list) const
{
    int k = 0;
    for (int i = 0; i < K; ++i)
        if (i != decision.first && i != decision.second)
            list[k++] = A[i];
    return k;
}

// M = 3 or 4: remove colours while more than M are used and some removal is decided.
bool Reduction::removalRounds()
{
    uint8_t list[16];
    // Ends for certain: a committed trial was offered fewer than K colours, so K falls each round.
    while (K > M) {
        float scores[16];
        RemovalDecision decisions[16];
        for (int i = K - 1; i >= 0; --i) {
            scores[i] = kNoScore;
            // Without a decision the score stays kNoScore, and decisions[i] is not read later.
            if (!findDecision(i, decisions[i]))
                continue;
            const int k = applyDecision(decisions[i], list);
            if (!trial(list, k, false))
                return false;
            scores[i] = score();
        }
        int best = -1;
        float bestScore = kNoScore;
        for (int i = K - 1; i >= 0; --i)
            if (scores[i] < bestScore) {
                bestScore = scores[i];
                best = i;
            }
        // No removal was decided or none scored. K may still be above M here; refinement brings it
        // down.
        if (best < 0)
            break;
        // Later candidates have overwritten the histogram and slot, so the winner is dithered once
        // more, now with a table.
        const int k = applyDecision(decisions[best], list);
        if (!trial(list, k, true))
            return false;
        commit();
    }
    return true;
}

// M = 3 or 4: keep M - 1 colours whose counts are nearest the mean, search the last one among
// all chip colours.
bool Reduction::refinement()
{
    uint8_t list[4];
    int taken = keepNearMean(colours, A, cnt, K, mean, M - 1, list);
    // Fewer survivors than M - 1: fill up with the colours that lower the error most.
    while (taken < M - 1) {
        int colour;
        float value;
        // Judged by error and not by score, because scoreTrial gives kNoScore to sets that use
        // fewer than M - 1 colours.
        if (!searchColour(list, taken, [](int) { return true; }, true, colour, value))
            return false;
        if (colour < 0)
            break;
        list[taken++] = uint8_t(colour);
    }
    if (taken < M - 1)
        return true;   // fewer chip colours than M - 1: the last commit stands

    // A round repeats only after a colour was struck from A, so the search does not circle through
    // the same set.
    for (int round = 0; round < 16; ++round) {
        int colour;
        float value;
        if (!searchColour(list, M - 1, [](int) { return true; }, false, colour, value))
            return false;
        if (colour < 0)
            break;
        // Puts the winner where searchColour left its last candidate.
        list[M - 1] = uint8_t(colour);
        if (!trial(list, M, true))
            return false;
        // A colour went unused while A may still hold a replacement, so another set is worth
        // trying.
        if (usedColours() < M && K > M - 1) {
            int unused = -1;
            // Looks only at the kept colours; the last place was just searched and is not replaced
            // here.
            for (int p = M - 2; p >= 0 && unused < 0; --p)
                if (histogram[list[p] & 15] == 0)
                    unused = p;
            if (unused >= 0 && contains(A, K, list[unused])) {
                // Drop the unused colour from A and from the list, refill from A's end.
                const int gone = list[unused];
                int a = 0;
                for (int i = 0; i < K; ++i)
                    if (A[i] != gone) {
                        A[a] = A[i];
                        cnt[a] = cnt[i];
                        ++a;
                    }
                K = a;
                // Example for M = 3 with A = 9, 5, 2 and kept 9, 5: if 5 went unused, A becomes 9,
                // 2 and the list shrinks to 9. The refill takes 2, and the next round searches a
                // partner for 9, 2.
                for (int p = unused; p < M - 2; ++p)
                    list[p] = list[p + 1];
                int refill = -1;
                for (int i = K - 1; i >= 0 && refill < 0; --i)
                    if (!contains(list, M - 2, A[i]))
                        refill = A[i];
                if (refill >= 0) {   // K >= M - 1 leaves one
                    list[M - 2] = uint8_t(refill);
                    continue;
                }
            }
        }
        break;
    }
    commit();
    return true;
}

CellOutcome Reduction::run(uint32_t signature, int signaturePosition, CellChoice& choice)
{
    // With the whole chip first: this shows which colours the cell wants, and an easy cell keeps
    // this result.
    if (!trial(nullptr, 0, false))
        return CellOutcome::Stopped;
    commit();
    const bool hard = K > M;
    if (hard) {
        // The order matters: refinement picks from the colours that removalRounds committed.
        const bool ok = M == 2 ? pairSearch() : (removalRounds() && refinement());
        if (!ok)
            return CellOutcome::Stopped;
    }

    // Accept: the colours in descending index, unused places 0xFF.
    const int kept = std::min(K, M);
    std::memset(choice.colours, 0xFF, sizeof choice.colours);
    std::memcpy(choice.colours, A, size_t(kept));
    std::memcpy(choice.histogram, histogram, sizeof choice.histogram);
    choice.err = err;

    ChipPalette* record = nullptr;
    // The slot becomes a record only if every colour of its set was used; otherwise the colours
    // really used go into the chip's subset bytes.
    if (lastOnSlot && usedColours() == slot->count && slot->count <= M) {
        // trial set this to 0 before the dither, so it is restored before the slot is recorded.
        slot->subsetCount = int8_t(slot->count);
        record = slot;
    } else if (kept > 0) {
        Ditherer::sortSubset(w.chip->subset, 4, choice.colours, kept);
    }
    // A cell of a single colour is not entered in the cache.
    if (K > 1 && w.cache->add(record, *w.chip, signature, signaturePosition) <= 0)
        return CellOutcome::OutOfMemory;

    ColourLimitCounters& c = *w.counters;
    // Reached only on success, so cells that failed do not enter the averages.
    c.chaosSum += imbalance;
    ++c.chaosCount;
    c.errorSum += err;
    ++c.errorCount;
    if (hard)
        ++c.hardReductions;
    return CellOutcome::Done;
}

} // namespace

// Decides whether used colour A[i], here c1, can be mixed from others, testing it against each
// pair c2, c3 of the remaining used colours. The answer holds places in A, not chip colours:
// either i alone, or the pair j, m when c1 and another colour can stand in for both. When it
// returns false, decision is untouched.
bool findRemoval(const ChipColor* colours, const uint8_t* A, int K, int M, int i, RemovalDecision& decision)
{
    const ChipColor& c1 = colours[A[i]];
    for (int j = K - 1; j >= 0; --j) {
        if (j == i)
            continue;
        const ChipColor& c2 = colours[A[j]];
        // m stays below j, so a pair is looked at once; the tests treat c2 and c3 alike.
        for (int m = j - 1; m >= 0; --m) {
            if (m == i)
                continue;
            const ChipColor& c3 = colours[A[m]];
            if (!between(c1.u, c2.u, c3.u) || !between(c1.v, c2.v, c3.v))
                continue;
            // With u or v of c1 at zero, a pair of one grey and one coloured partner is not
            // accepted.
            if (c1.u * c1.v == 0 && isGrey(c2) != isGrey(c3))
                continue;
            // All three components lie between: y 100, u 10, v -5 falls between 60, 30, -20 and
            // 140, 0, 0, so c1 goes.
            if (between(c1.y, c2.y, c3.y)) {
                decision = RemovalDecision{i, -1};
                return true;
            }
            // A used colour on the far side of c1 in luma supports removing it.
            for (int p = 0; p < K; ++p) {
                if (p == i || p == j || p == m)
                    continue;
                const ChipColor& cp = colours[A[p]];
                bool supports;
                // For a grey helper luma is enough: with c2 at 60, c3 at 80 and c1 at 100, a grey
                // at 150 encloses c1. A coloured helper must also oppose the partner in both u and
                // v, so that their chroma can cancel.
                if (isGrey(cp))
                    supports = between(c1.y, c2.y, cp.y) || between(c1.y, c3.y, cp.y);
                else
                    supports = (strictlyOpposite(cp.u, c2.u) && strictlyOpposite(cp.v, c2.v) &&
                                between(c1.y, c2.y, cp.y)) ||
                               (strictlyOpposite(cp.u, c3.u) && strictlyOpposite(cp.v, c3.v) &&
                                between(c1.y, c3.y, cp.y));
                if (supports) {
                    decision = RemovalDecision{i, -1};
                    return true;
                }
            }
            // c1 beyond c2 and c3 in luma: a colour q mirrored through them replaces both.
            const bool oppositeBoth = ((c2.u < 0) != (c3.u < 0)) && ((c2.v < 0) != (c3.v < 0));
            // Two colours would go at once, which is allowed only if at least M remain.
            if (isGrey(c2) || isGrey(c3) || oppositeBoth || K - 2 < M)
                continue;
            // For a coloured q, the midpoint of c1 and q must lie between c2 and c3. Sums are
            // compared with doubled values to avoid rounding: u of 40 and 0 gives 40, which lies
            // between 2 * 10 and 2 * 30.
            for (int q = 0; q < K; ++q) {
                if (q == i || q == j || q == m)
                    continue;
                const ChipColor& cq = colours[A[q]];
                const bool chroma = isGrey(cq) ? std::abs(c1.u) + c1.v != 0
                                               : between(cq.u + c1.u, 2 * c2.u, 2 * c3.u) &&
                                                     between(cq.v + c1.v, 2 * c2.v, 2 * c3.v);
                bool luma = true;
                // c1 lies outside the luma range of the pair here, so comparing with c2 alone
                // tells the side. q must then lie on the other side of both, or just level with
                // them.
                if (c1.y < c2.y)
                    luma = cq.y >= c2.y && cq.y >= c3.y;
                else if (c1.y > c2.y)
                    luma = cq.y <= c2.y && cq.y <= c3.y;
                if (chroma && luma) {
                    decision = RemovalDecision{j, m};
                    return true;
                }
            }
        }
    }
    return false;
}

// Lower is better: the error, raised by how unevenly the colours share the cell. With 64 pixels, M
// = 4 and counts 30, 20, 14 the mean is 21, the imbalance 9 + 1 + 7 = 17, plus 16 for the unused
// place, so err is multiplied by 1 + 33 / 64.
float scoreTrial(const uint8_t histogram[16], float err, int pixels, int maxColours)
{
    const int N = pixels, M = maxColours;
    int n = 0;
    for (int c = 0; c < 16; ++c)
        n += histogram[c] != 0;
    // One place may stay unused for M of 3 or 4; for M = 2 both colours must appear.
    if (n == 0 || (M >= 3 ? n < M - 1 : n < 2))
        return kNoScore;
    const int meanN = (N + n / 2) / n;
    float imbalanceN = 0;
    for (int c = 0; c < 16; ++c)
        if (histogram[c])
            imbalanceN += float(std::abs(histogram[c] - meanN));
    if (n < M)
        imbalanceN += float(N / M);
    // For pairs balance hardly counts: 48 and 16 pixels raise err by only 2.5 percent.
    const float f = M == 2 ? 0.05f : 1.0f;
    return err * (1 + imbalanceN * f / float(N));
}

// Nearness to the mean decides, not frequency: counts 40, 14, 10 with mean 21 and keep 2 leave the
// colours counted 14 and 10. Returns fewer than keep when there are not enough colours.
int keepNearMean(const ChipColor* colours, const uint8_t* used, const int* counts, int count, int mean, int keep,
                 uint8_t* kept)
{
    int taken = 0;
    int takenAt[16] = {};
    int widest = 0;
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, std::abs(counts[i] - mean));
    // Widens the allowed distance step by step, so kept is ordered from nearest to farthest.
    for (int t = 0; t <= widest && taken < keep; ++t)
        for (int i = count - 1; i >= 0; --i) {
            if (std::abs(counts[i] - mean) != t)
                continue;
            if (taken < keep) {
                takenAt[taken++] = i;
                continue;
            }
            // Same distance: the larger count, or on a tie the darker of two dark colours or
            // the brighter of two bright ones.
            const int last = takenAt[taken - 1];
            const int yi = colours[used[i]].y, yl = colours[used[last]].y;
            if (counts[i] > counts[last] ||
                (counts[i] == counts[last] && ((yi < 128 && yl < 128 && yi < yl) || (yi >= 128 && yl >= 128 && yi > yl))))
                takenAt[taken - 1] = i;
        }
    for (int i = 0; i < taken; ++i)
        kept[i] = used[takenAt[i]];
    return taken;
}

bool spansCellLuma(int lumaA, int lumaB, float lo, float hi)
{
    // The slack is wider at the dark end: for a range of 40..200 the brighter colour needs at
    // least 168, the darker at most 104.
    return float(std::max(lumaA, lumaB)) >= hi - 32 && float(std::min(lumaA, lumaB)) <= lo + 64;
}

CellOutcome reduceCell(CellWork& work, int col, int row, const CellStats& stats, uint32_t signature,
                       int signaturePosition, CellChoice& choice)
{
    // maxColours ends at 4 because the subset field has four bytes.
    if (!work.picture || !work.cellImage || !work.ditherer || !work.chip || !work.chip->colours || !work.cache ||
        !work.counters || work.cellW < 1 || work.cellH < 1 || work.maxColours < 2 || work.maxColours > 4)
        return CellOutcome::Stopped;
    // A new object for each cell, so no trial state passes from one cell to the next; only the
    // cache, the counters and the other objects in work carry over.
    Reduction reduction(work, col, row, stats);
    return reduction.run(signature, signaturePosition, choice);
}
