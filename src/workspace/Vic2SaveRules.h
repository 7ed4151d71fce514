#pragma once
// The rules of the "Save VIC-II..." dialog that are not about widgets: which layouts may be
// chosen, what is preselected, and how the load address is typed and shown. Every front end
// drives the dialog through these functions.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/Layouts.h"
#include "output/Vic2Writer.h"

inline constexpr const char* kSaveVic2Caption = "Save VIC-II...";
inline constexpr int kIncludeLoadAddressControl = 1155;
inline constexpr int kLoadAddressControl = 1156;

// One radio button of the dialog, in the order they are shown: a layout's, from its descriptor.
struct Vic2SaveRadio {
    int control;
    const char* caption;   // two lines joined by "\r\n" for the whole images
    SaveType saveType;
    int defaultAddress;    // the address the dialog proposes
    int captionAddress;    // where the caption's numbers put the first section
};
// The radios of a family's layouts, in their descriptors' radio order.
std::vector<Vic2SaveRadio> saveRadiosOf(LayoutFamily family);
std::span<const Vic2SaveRadio> vic2SaveRadios();
// The first line of a radio's caption, which names it ("Koala Image"); "" when there is none.
std::string vic2RadioLabel(int radio);
// The radio a label names (any case), or -1.
int vic2RadioByLabel(const std::string& label);
// The radio of a VIC-II save type; -1 when the save type is not one.
int vic2RadioOf(SaveType saveType);
// A radio's caption with its numbers where the sections land when the file loads at address
// (each moved as far as the first section is).
std::string saveRadioCaptionAt(const Vic2SaveRadio& radio, int address);
// The address the dialog proposes for a layout.
int vic2DefaultLoadAddress(SaveType saveType);
// The same over any dialog's radios.
std::string saveRadioLabel(std::span<const Vic2SaveRadio> radios, int radio);
int saveRadioByLabel(std::span<const Vic2SaveRadio> radios, const std::string& label);
int saveRadioOf(std::span<const Vic2SaveRadio> radios, SaveType saveType);

// "$1C00", "0x1c00", "07000" (octal), "7168": blanks around are ignored and the number may be
// followed by other characters. Nothing when no digit converts or the value is outside 0..$FFFF.
std::optional<int> parseLoadAddress(const std::string& text);
// "$%04X".
std::string formatLoadAddress(int address);

// The load-address box and edit, alike in every save dialog's state.
template <class Choice>
void tickLoadAddressOf(Choice& c, bool on, int defaultAddress)
{
    c.includeAddress = on;
    c.addressEnabled = on;
    c.okEnabled = true;
    c.loadAddress = on ? defaultAddress : -1;
    if (on)
        c.addressText = formatLoadAddress(defaultAddress);
}
template <class Choice>
void editLoadAddressOf(Choice& c, const std::string& text)
{
    c.addressText = text;
    const std::optional<int> address = parseLoadAddress(text);
    c.okEnabled = address.has_value();
    if (address)
        c.loadAddress = *address;
}
// Checks radio and takes its layout, and its address while one is in use.
template <class Choice>
void selectSaveRadioOf(Choice& c, std::span<const Vic2SaveRadio> radios, int radio)
{
    c.selection = radio;
    c.saveType = radios[size_t(radio)].saveType;
    if (vic2::hasLoadAddress(c.loadAddress)) {
        c.loadAddress = radios[size_t(radio)].defaultAddress;
        c.addressText = formatLoadAddress(c.loadAddress);
    }
}

// The state of the dialog: what it was given, what it shows and what OK hands back.
struct Vic2SaveChoice {
    // Given.
    int cellWidth = 8;
    int cellHeight = 8;      // 1: a cell for each pixel row of a character (FLI, AFLI)
    bool coloured = false;   // the cells have their colour lists
    bool hasFont = false;
    // Shown and handed back (saveType, loadAddress).
    SaveType saveType = SaveType::Vic2Matrix;
    int loadAddress = -1;    // in use only when 0 <= loadAddress < 0x10000
    int selection = -1;      // the checked radio
    std::vector<bool> enabled;   // one a radio
    bool includeAddress = false;   // the check box
    std::string addressText;
    bool addressEnabled = false;
    bool okEnabled = true;
    std::vector<std::string> needs;   // one a radio: what a disabled one needs, "" for an enabled one
};

// Whether saveType is a layout of the family whose descriptor's check the cells pass.
bool saveAllowedIn(LayoutFamily family, SaveType saveType, const LayoutInput& cells);
// What the layout needs that the cells miss, in the words of "convert"; "" when it can be written.
std::string saveNeeds(SaveType saveType, const LayoutInput& cells);
// Whether a layout can be written from these cells: its descriptor's check on the cells the
// dialog is opened for (8 high, or 1 high for the layouts of line-by-line colours, on the screen,
// as many colours as their width takes).
bool vic2SaveAllowed(SaveType saveType, int cellWidth, bool coloured, bool hasFont, int cellHeight = 8);

// The dialog as it opens: the remembered layout when it can be written, else the first whole
// picture that can, else "Matrix only".
Vic2SaveChoice startVic2Save(SaveType saveType, int loadAddress, int cellWidth, bool coloured, bool hasFont,
                             int cellHeight = 8);
// A radio clicked; false (nothing changes) when it is disabled or not there.
bool pickVic2Radio(Vic2SaveChoice& choice, int radio);
// "Include CBM load address" ticked or unticked.
void tickVic2LoadAddress(Vic2SaveChoice& choice, bool on);
// The address edit changed to text.
void editVic2LoadAddress(Vic2SaveChoice& choice, const std::string& text);
