#pragma once
// "pictavorn convert": the whole road from a picture to a file, without a window.

#include <iosfwd>

struct ConvertOptions;
class PictureDecoder;

// Imports, copies, colours or dithers, reports and saves as the options say; returns the exit
// status (0 done, 1 a step failed, its messages on err, 130 stopped by Ctrl-C). With
// terminalProgress err is a terminal: work that takes longer than a second shows a progress
// line there.
int runConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err, PictureDecoder* decoder,
               bool terminalProgress = false);
