// The hourglass cursor for the length of a search; the cursor shown before comes back.
#pragma once

#include "platform/gui/Screen.h"

struct TwwSearchHourGlass {
  TwwSearchHourGlass() : saved(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
  ~TwwSearchHourGlass() { Screen->SetCursor(saved); }
  TwwSearchHourGlass(const TwwSearchHourGlass&) = delete;
  TwwSearchHourGlass& operator=(const TwwSearchHourGlass&) = delete;
  TCursor saved;
};
