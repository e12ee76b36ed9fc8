// What a preview page shows a reader: the texts it draws, trimmed, in the order it draws them.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/runtime/Strings.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"

inline std::vector<String> PageTexts(TppPage* aPage) {
  std::vector<String> texts;
  for (int i = 0; aPage && i < aPage->DrawCommandCount(); ++i)
    if (auto* text = dynamic_cast<TppDrawText*>(aPage->GetDrawCommand(i))) texts.push_back(Trim(text->Text()));
  return texts;
}

inline bool PageShows(TppPage* aPage, const String& aText) {
  const std::vector<String> texts = PageTexts(aPage);
  return std::find(texts.begin(), texts.end(), aText) != texts.end();
}
