#include "controls/composite/CustomRichEdit.h"
bool TwwCustomRichEdit::ExecuteParagraphDialog() { return false; }
bool TwwCustomRichEdit::ExecuteTabDialog() { return false; }
