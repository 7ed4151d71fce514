#pragma once
// "pictavorn convert INPUT... --output-dir DIR": every picture converted into the folder by a
// convert of its own, several at once; a DIR ending in .d64 is a disk image that takes them. Each runs as a process of its own (the program started
// again), so a picture that fails or crashes never stops the others.

#include <iosfwd>
#include <string>
#include <vector>

struct ConvertOptions;

struct BatchJob {
    std::string input;
    std::string output;
    std::string shown;      // how the status line names the output, when not by its path
    bool written = false;
};

// The file each input is written to, checked as one convert of it would check it. False with
// error set when the batch cannot run (exit 2): a format that cannot be told, two inputs that
// give the same output, an output that is its input, or options that convert refuses.
bool planBatch(const ConvertOptions& options, std::vector<BatchJob>& jobs, std::string& error);

// Runs the batch with program (this executable) and returns the exit status: 0 every picture
// written, 1 any failed, 2 the batch could not run, 130 stopped by Ctrl-C. Status lines and a
// summary on out.
int runBatch(const ConvertOptions& options, const std::string& program, std::ostream& out, std::ostream& err);

// The number of cores this process may run on.
int availableCores();
