// TppFont, the report writer's font: it streams its size in points and never its pixel
// height, so a stored font reads the same on devices of any resolution; and the text
// measuring the layout code uses.
#pragma once

#include "platform/gui/GraphicsObjects.h"

class TppFont : public TFont {
  KOVAR_CLASS(TppFont, TFont)

  TppFont() = default;

  static void Publish(TPublisher<TppFont>& p);
};

// Width and height in screen pixels of the text drawn in the font, measured on the canvas
// of a temporary bitmap. A null font measures 0.
Integer ppTextWidth(const TFont* font, const String& text);
Integer ppTextHeight(const TFont* font, const String& text);
