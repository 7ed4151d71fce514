#pragma once
// The viewers of the runnable programs, assembled by the build from src/output/viewers/*.a (see
// common.a and flicommon.a there for what each sets and puts back) and embedded here.

#include <cstdint>
#include <span>

enum class ViewerKind {
    None,
    MulticolourBitmap,
    HiresBitmap,
    HiresCharacters,
    MulticolourCharacters,
    Fli,    // line-by-line colours in multicolour: colour RAM, eight screens, bitmap
    Afli,   // line-by-line colours in hires: eight screens, bitmap
    MulticolourText,   // colour RAM as it is: each character multicolour or hires by its colour
    ExtendedText,      // extended background colour mode, four backgrounds
};

// The bytes of a viewer as they load at $0801: the BASIC line, the table of VIC-II values at
// $0810 and the code; empty for ViewerKind::None.
std::span<const uint8_t> viewerCode(ViewerKind kind);
