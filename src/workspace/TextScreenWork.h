#pragma once
// A text screen of a fixed character set made of the work image, and its files: what the
// window's "Fixed" Match All and convert's --charset share.

#include <optional>
#include <string>

#include "chips/TextScreen.h"
#include "output/TextScreenFiles.h"

class CYuvImage;
class Document;

// What a text screen's file holds, told by its extension.
enum class TextOutput { None, Petmate, Program, Screen };
// .petmate, .prg, .scr (any case); None for another.
TextOutput textOutputOf(const std::string& path);

// The glyphs of a character set file, named after it (and its half): "" when read, else why
// not, naming the file.
std::string loadCharsetFile(const std::string& path, CharsetHalf half, GlyphSet& glyphs);

// The work image matched against the glyphs in the mode: the screen made, and the work image
// the screen as the VIC-II shows it in its colours. "" when done, else why not.
std::string matchWorkToGlyphs(Document& doc, const GlyphSet& glyphs, TextMode mode, TextScreen& screen);

// The screen written as the file of its kind: "" when written, else why not.
std::string writeTextScreen(const TextScreen& screen, TextOutput kind, const std::string& path);

// Whether two images hold the same pixels.
bool samePicture(const CYuvImage& a, const CYuvImage& b);

// After Make for a layout of the character set's glyphs (at most maxGlyphs of them): the work
// image and the font become what that layout's file shows, each glyph coded against the shared
// colours searched for the picture, each cell in the colour of least error with its glyph (hires
// cells of 8 x 8 also in the glyph of least error), so that the file shows the work image
// exactly. Nothing changes when the work image, the font or the chip's colours are missing, or
// when the file would not come to the same screen.
void limitWorkToGlyphs(Document& doc, int maxGlyphs);
