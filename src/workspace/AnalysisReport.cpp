/*
 * Turns summed pixel statistics into report text. RegionReport derives the pixel count from the
 * cell size, passes it to ChannelLine for the means and roots, and appends everything to one
 * string through appendFormat. Regions without pixels skip the divisions.
 */
#include "workspace/AnalysisReport.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

void appendFormat(std::string& s, const char* fmt, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so 300 is cut to the 255
    // characters really in the buffer; a negative result appends nothing.
    if (n > 0)
        s.append(buffer, size_t(std::min(n, int(sizeof buffer) - 1)));
}

std::string ChannelLine(const ChannelStats& stats, int n)
{
    std::string s;
    if (n < 1)
        return s;
    appendFormat(s, "Min %i, Max %i, Mean %3.2f", stats.min, stats.max, double(stats.sum) / n);
    appendFormat(s, ", RMS %3.2f, Variance %3.2f\r\n", std::sqrt(double(stats.sumSquares / float(n))),
            std::sqrt(double(stats.deviation / float(n))));
    return s;
}

std::string RegionReport(const RegionStats& region, int cellW, int cellH)
{
    const int width = region.width * cellW;
    const int height = region.height * cellH;
    const int n = width * height;
    std::string s;
    appendFormat(s, "Size: %ix%i(mb) = %ix%i(pix) = %i pixels\r\n", region.width, region.height, width, height, n);
    s += " Luma " + ChannelLine(region.y, n);
    s += " Navy(U) " + ChannelLine(region.u, n);
    s += " Crimson(V) " + ChannelLine(region.v, n);
    appendFormat(s, " Pixels with color: %i\r\n", region.colouredPixels);
    if (region.colouredPixels != 0 && n > 0) {
        s += " Chroma " + ChannelLine(region.chroma, n);
        // The angle runs from -200 to 160 degrees before the wrap: with a U mean of 0 and a
        // positive V mean it is -20, shown as 340.
        double hue = -20 - std::atan2(double(region.u.sum) / n, double(region.v.sum) / n) * 57.295827908797776;
        if (hue < 0)
            hue += 360;
        appendFormat(s, " Average Hue: %3.1f\t", hue);
    }
    if (region.width == 1 && region.height == 1 && n > 0) {
        appendFormat(s, " DC Value: %3.1f\t", double(region.dcEnergy / float(n)));
        appendFormat(s, " AC Value: %3.1f\r\n", double((region.totalEnergy - region.dcEnergy) / float(n)));
    } else if (region.colouredPixels != 0) {
        // The hue ends in a tab so that a single cell's DC and AC values can follow on its line;
        // other regions end the line here.
        s += "\r\n";
    }
    return s;
}
