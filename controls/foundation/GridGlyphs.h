// The record indicator's three glyphs, black on white, compiled in as the pictures
// "WWDBGARROW" (browsing), "WWDBEDIT" (editing) and "WWDBINSERT" (inserting).
#pragma once

// Registers the pictures once; later calls do nothing.
void RegisterGridGlyphs();
