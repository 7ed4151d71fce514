#pragma once
// The rules of the "Save VDC..." dialog that are not about widgets: which layouts may be chosen,
// what is preselected, when the header box counts, and the load address (typed and shown as in
// "Save VIC-II...").

#include <span>
#include <string>
#include <vector>

#include "output/SaveSettings.h"
#include "workspace/Vic2SaveRules.h"

inline constexpr const char* kSaveVdcCaption = "Save VDC...";
inline constexpr int kIncludeHeaderControl = 1165;
inline constexpr const char* kIncludeHeaderCaption = "Include Dirk Vroomen header";

// The radios share the VIC-II dialog's row; a layout's header box follows its descriptor.
std::span<const Vic2SaveRadio> vdcSaveRadios();
std::string vdcRadioLabel(int radio);
int vdcRadioByLabel(const std::string& label);
int vdcRadioOf(SaveType saveType);
int vdcDefaultLoadAddress(SaveType saveType);

struct VdcSaveChoice {
    // Given.
    int cellW = 8;
    int cellH = 8;
    int columns = 0;
    int rows = 0;
    bool hasFont = false;
    // Shown and handed back (saveType, loadAddress, includeHeader).
    SaveType saveType = SaveType::VdcAttributes;
    int loadAddress = -1;    // in use only when 0 <= loadAddress < 0x10000
    int selection = -1;
    std::vector<bool> enabled;   // one a radio
    bool includeAddress = false;
    std::string addressText;
    bool addressEnabled = false;
    bool okEnabled = true;
    bool includeHeader = false;   // the header box
    bool headerEnabled = true;
    bool headerGiven = false;     // what OK leaves when the box is disabled
    std::vector<std::string> needs;   // one a radio: what a disabled one needs, "" for an enabled one
};

// Whether a layout can be written from these cells: its descriptor's check on them.
bool vdcSaveAllowed(SaveType saveType, int cellW, int cellH, int columns, int rows, bool hasFont);

// The dialog as it opens: the remembered layout when it can be written, else "Attributes only".
VdcSaveChoice startVdcSave(SaveType saveType, int loadAddress, bool includeHeader, int cellW, int cellH, int columns,
                           int rows, bool hasFont);
bool pickVdcRadio(VdcSaveChoice& choice, int radio);
void tickVdcLoadAddress(VdcSaveChoice& choice, bool on);
void editVdcLoadAddress(VdcSaveChoice& choice, const std::string& text);
// The header box ticked; false when it is disabled.
bool tickVdcHeader(VdcSaveChoice& choice, bool on);
// What OK hands back for the header: the box while it is enabled, else what was given.
bool vdcHeaderOnOk(const VdcSaveChoice& choice);
