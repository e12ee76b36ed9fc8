// The pictures the file-name edit and its button bring with them: the folder glyph
// ("FEDITBMP"), the drop-down arrow ("RXDROPDOWN"), and the hand and drag pointers as screen
// cursors 14000 and 14001.
#pragma once

#include "platform/gui/Control.h"

constexpr TCursor crLibraryHand = 14000, crLibraryDrag = 14001;

// Registers the pictures and the two screen cursors; runs once, later calls do nothing. The
// edit's button runs it when the first one is made; a program may run it at its start.
void RegisterEditPictures();
