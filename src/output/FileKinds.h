#pragma once
// The kinds of file the program writes: one row per kind, read by "Save As..." and by
// "convert". A kind names its extension, its save type, its name for "convert --format" and
// the "Save Image As..." choice it belongs to.

#include <span>
#include <string>

// The choices of "Save Image As...", in the order of its radio buttons.
enum class SaveChoice : int { Colour24 = 0, Grey8 = 1, Vic2 = 2, Vdc = 3 };

struct FileKind {
    const char* extension;    // lower case, without the dot; "" when any name serves
    int saveType;             // a SaveType
    const char* formatName;   // for "convert --format"; nullptr when convert does not write it
    SaveChoice choice;
    const char* filterName;   // how the save dialog's filter names it
    const char* description;  // a few words for the help text
    const char* otherExtension = nullptr;   // a second name the kind is known by
};

// Every kind; within a choice, the first row is the one a save proposes.
std::span<const FileKind> fileKinds();

// The kind "convert --format NAME" asks for (any case); nullptr when none.
const FileKind* fileKindByFormatName(const std::string& name);
// Whether the kind is known by the extension (any case, without the dot).
bool hasExtension(const FileKind& kind, const std::string& extension);
// The first kind with the extension (any case, without the dot); nullptr when none.
const FileKind* fileKindByExtension(const std::string& extension);
// The kind of a save type; nullptr when none.
const FileKind* fileKindBySaveType(int saveType);
// The kind of a choice with the extension; nullptr when the choice has none.
const FileKind* fileKindByExtension(SaveChoice choice, const std::string& extension);

// The save dialog for a choice: the filter in "Name (*.ext);;..." form ("All files (*)" for
// the Commodore choices, whose files take any name), and the extension proposed for a file whose last name had
// lastExtension, with its place in the filter.
std::string saveDialogFilter(SaveChoice choice);
struct ProposedExtension {
    std::string extension;   // "" when the choice has no rows
    int filterIndex = 0;
};
ProposedExtension proposedExtension(SaveChoice choice, const std::string& lastExtension);
