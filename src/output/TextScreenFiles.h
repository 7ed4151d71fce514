#pragma once
// The files of a text screen of a fixed character set: the character set read, the screen and
// colour RAM, a runnable program and a Petmate-style JSON document an artist can go on editing.

#include <cstdint>
#include <string>
#include <vector>

#include "chips/TextScreen.h"
#include "output/Vic2Program.h"

// Which half of a 4096-byte character ROM image is the set: the first (upper case and
// graphics) or the second (lower and upper case).
enum class CharsetHalf { None, Upper, Lower };
bool charsetHalfOfName(const std::string& name, CharsetHalf& half);

// The glyphs of a character set file: 2048 bytes, 2050 with a load address in front, or a
// 4096-byte ROM image and the half asked for. "" when read, else why not.
std::string readCharset(const std::vector<uint8_t>& bytes, CharsetHalf half, GlyphSet& glyphs);

// The screen codes (cols x rows bytes), then colour RAM (the same again).
std::vector<uint8_t> screenAndColourRam(const TextScreen& screen);

// The program that shows the screen on a C64 with its own glyphs: the layout of Vic2Program.h
// with the screen codes at $0C00, colour RAM from $1000 and the glyphs at $2000. Only a 40 x 25
// screen makes one.
ProgramFile textScreenProgram(const TextScreen& screen);

// The screen as a Petmate workspace (version 2): one screen of {code, color} cells, its
// background and border, and the glyphs as a custom font named after the set. The shared colours
// of multicolour and extended background text ride along in fields of their own.
std::string petmateDocument(const TextScreen& screen);

// Whether the bytes begin as a JSON document (a '{' after white space).
bool looksLikeJson(const uint8_t* bytes, size_t n);

// The first screen of a Petmate workspace: "" when read, else why not. A screen in the
// built-in sets "upper" or "lower" has no glyphs of its own here and is refused.
std::string readPetmate(const std::string& text, TextScreen& screen);
