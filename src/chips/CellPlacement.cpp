#include "chips/CellPlacement.h"

#include <cstring>

#include "image/YuvImage.h"

namespace {

// Ranks of the recursive Bayer pattern: every 2 x 2, 4 x 4 and 8 x 8 block spreads its
// thresholds evenly, so that any share of the two colours is as regular as it can be.
constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// Of a mix's distance, the share of its noise that counts: near colours win over far ones
// that mix to the same mean.
constexpr float kMixNoise = 0.1f;

struct Yuv {
    float y, u, v;
};

inline float dot(Yuv a, Yuv b) { return a.y * b.y + a.u * b.u + a.v * b.v; }
inline Yuv operator-(Yuv a, Yuv b) { return {a.y - b.y, a.u - b.u, a.v - b.v}; }
inline Yuv operator*(Yuv a, float t) { return {a.y * t, a.u * t, a.v * t}; }

} // namespace

float bayerThreshold(int x, int y) { return (float(kBayer8[y & 7][x & 7]) + 0.5f) / 64.0f; }

void placeWithinList(CYuvImage& image, const PixelRect& rect, const ChipColor* colours, const uint8_t* list, int k,
                     DitherMode mode, uint8_t* histogram)
{
    if (histogram)
        std::memset(histogram, 0, 16);
    if (!image.yPlane || !image.uPlane || !image.vPlane || !colours || !list || k <= 0)
        return;
    if (k > 4)
        k = 4;
    Yuv chosen[4];
    for (int i = 0; i < k; ++i)
        chosen[i] = {float(colours[list[i]].y), float(colours[list[i]].u), float(colours[list[i]].v)};
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const size_t at = size_t(y) * size_t(image.width) + size_t(x);
            const Yuv p{float(image.yPlane[at]), float(image.uPlane[at]), float(image.vPlane[at])};
            int pick = 0;
            if (mode == DitherMode::Ordered) {
                // The pair whose mix comes nearest, then the pattern decides between its two.
                float best = 1e30f;
                int a = 0, b = 0;
                float share = 0;
                for (int i = 0; i < k; ++i)
                    for (int j = i; j < k; ++j) {
                        float t = 0;
                        const float cost = nearestMix(p, chosen[i], chosen[j], kMixNoise, t);
                        if (cost < best) {
                            best = cost;
                            a = i, b = j, share = t;
                        }
                    }
                pick = share > bayerThreshold(x, y) ? b : a;
            } else {
                float best = 1e30f;
                for (int i = 0; i < k; ++i) {
                    const Yuv d{p.y - chosen[i].y, p.u - chosen[i].u, p.v - chosen[i].v};
                    const float e = dot(d, d);
                    if (e < best) {
                        best = e;
                        pick = i;
                    }
                }
            }
            const ChipColor& c = colours[list[pick]];
            image.yPlane[at] = c.y;
            image.uPlane[at] = c.u;
            image.vPlane[at] = c.v;
            if (histogram && histogram[list[pick] & 15] != 255)
                ++histogram[list[pick] & 15];
        }
}
