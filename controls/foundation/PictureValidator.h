// Picture masks: a short pattern language that says what a user may type into an edit or a grid
// cell ('#' a digit, '&' a letter turned to upper case, '{}' around a group, ',' between
// alternatives, and more).
// The validator tells a whole value of the picture from a valid beginning of one and from a
// wrong text, rewriting the text on the way (case, the picture's literals) and, when asked,
// appending the literals that must follow (auto-fill).
#pragma once

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

enum TPictureMatch : Byte {
  pmComplete = 0,
  pmIncomplete = 1,
  pmEmpty = 2,
  pmError = 3,
  pmSyntax = 4,
  // Only inside the matcher: complete but could still grow; incomplete, and auto-fill must not
  // add literals. MatchPicture never returns them.
  pmAmbiguous = 5,
  pmIncompleteNoFill = 6,
};

class TwwPictureValidator : public TObject {
 public:
  TwwPictureValidator(const String& Picture, bool AutoFill) : picture_(Picture), autoFill_(AutoFill) {}

  // False only when the text is wrong for the picture; a malformed picture accepts everything.
  // The text is rewritten as MatchPicture rewrites it, auto-filled unless NoFill.
  virtual bool AcceptsInput(String& Text, bool NoFill);
  // True for a whole value or an empty text; a malformed picture accepts no value.
  virtual bool AcceptsValue(const String& Text);
  // Matches Text against the picture, rewriting it in place even when the answer is pmError.
  virtual TPictureMatch MatchPicture(String& Text, bool AutoFill);

  const String& Picture() const { return picture_; }
  bool AutoFill() const { return autoFill_; }

 private:
  String picture_;
  bool autoFill_;
};
