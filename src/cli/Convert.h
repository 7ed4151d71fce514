#pragma once
// "pictavorn convert": the whole road from a picture to a file, without a window.

#include <iosfwd>

struct ConvertOptions;
class PictureDecoder;

// Imports, copies, colours or dithers, reports and saves as the options say; returns the exit
// status (0 done, 1 a step failed, its messages on err).
int runConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err, PictureDecoder* decoder);
