// The pictures the file-name edit and its button bring with them: the folder glyph
// ("FEDITBMP"), the drop-down arrow ("RXDROPDOWN"), and the hand and drag pointers as screen
// cursors 14000 and 14001.
//
// The file-name edit's pictures and its two screen cursors are registered when the first edit
// button is made (the window layer has no start-up hook for a library, and no screen exists before
// the application does); a program may register them at its start.
#pragma once

#include "platform/gui/Control.h"

constexpr TCursor crLibraryHand = 14000, crLibraryDrag = 14001;

// Registers the pictures and the two screen cursors; runs once, later calls do nothing. The
// edit's button runs it when the first one is made; a program may run it at its start.
void RegisterEditPictures();
