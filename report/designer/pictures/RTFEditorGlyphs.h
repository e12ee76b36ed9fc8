// The rich text editor's fourteen toolbar pictures, drawn in code: open, save, print, undo,
// cut, copy, paste, bold, italic, underline, the three alignments and bullets.
#pragma once

class TCustomImageList;

// Adds the pictures to the list (16 x 16, in toolbar image order).
void ppAddRTFEditorGlyphs(TCustomImageList* aImages);
