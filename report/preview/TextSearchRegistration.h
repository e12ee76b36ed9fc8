// Wires the text search into the preview: the find panel's plug-in class, the settings
// dialog, the rich-text engine, the highlighters of text and rich text and the matching
// toolbox. A program calls ppRegisterTextSearch where it registers its report classes; a
// preview made before (or after ppUnregisterTextSearch) runs without text search.
#pragma once

void ppRegisterTextSearch();
void ppUnregisterTextSearch();
