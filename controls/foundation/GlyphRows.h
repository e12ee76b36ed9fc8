// Small pictures written in the source as rows of text, one character a pixel: the glyphs and
// pointers the controls compile in instead of shipping picture files.
#pragma once

#include <QtGui/QImage>
#include <initializer_list>
#include <vector>

#include "platform/gui/Colors.h"
#include "platform/runtime/Types.h"

// The colour a character of the rows stands for.
struct TGlyphInk {
  char Mark;
  TColor Color;
};

// The rows (each as wide as the first) as an image: a character with an ink gets its colour,
// any other the background; a background of clNone is see-through (for screen pointers).
QImage GlyphRowImage(std::initializer_list<const char*> rows, std::initializer_list<TGlyphInk> inks,
                     TColor background);

// The rows as the bytes of a bitmap, as RegisterGraphicResource takes them; a bitmap has no
// see-through pixels, so the background is a colour.
std::vector<Byte> GlyphRowBytes(std::initializer_list<const char*> rows, std::initializer_list<TGlyphInk> inks,
                                TColor background);
