// The renderer registry: style names to renderer classes, behind one lock because crosstabs
// generate on whichever thread prints their report.
#include "report/crosstab/Renderer.h"

#include <algorithm>

#include "platform/runtime/LockedList.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTabInterface.h"

namespace {

// Built on the first call, so a registration that runs during another unit's static initialisation
// already finds a constructed list.
TLockedList<TppCrossTabRendererClass>& TheRegistry() {
  static TLockedList<TppCrossTabRendererClass> registry;
  return registry;
}

}  // namespace

void TppCustomCrossTabRenderer::SetStatusText(const String& aText) {
  // Kept even without a crosstab, which is needed only for showing the text.
  StatusText = aText;
  if (crossTab_) crossTab_->ShowStatus(aText);
}

void ppRegisterCrossTabRenderer(const TppCrossTabRendererClass& aClass) {
  TheRegistry().With([&aClass](std::vector<TppCrossTabRendererClass>& classes) {
    // One new entry can push out two old ones, one sharing its class and another sharing its style
    // name. Both steps run under one lock, so no other thread sees the style missing in between.
    std::erase_if(classes, [&aClass](const TppCrossTabRendererClass& entry) {
      return entry.RendererClass == aClass.RendererClass || SameText(entry.StyleName, aClass.StyleName);
    });
    classes.push_back(aClass);
  });
}

void ppUnRegisterCrossTabRenderer(TClass aClass) {
  TheRegistry().With([aClass](std::vector<TppCrossTabRendererClass>& classes) {
    std::erase_if(classes, [aClass](const TppCrossTabRendererClass& entry) { return entry.RendererClass == aClass; });
  });
}

std::optional<TppCrossTabRendererClass> ppFindCrossTabRenderer(const String& aName) {
  return TheRegistry().With([&aName](std::vector<TppCrossTabRendererClass>& classes) -> std::optional<TppCrossTabRendererClass> {
    // The style search covers the whole list before a class name is tried, so a later entry's
    // style name wins over an earlier entry's class name.
    auto byStyle = std::find_if(classes.begin(), classes.end(),
                                [&aName](const TppCrossTabRendererClass& entry) { return SameText(entry.StyleName, aName); });
    if (byStyle != classes.end()) return *byStyle;
    // An entry without a class can be found by style name only.
    auto byClass = std::find_if(classes.begin(), classes.end(), [&aName](const TppCrossTabRendererClass& entry) {
      return entry.RendererClass && SameText(entry.RendererClass->ClassName(), aName);
    });
    if (byClass != classes.end()) return *byClass;
    return std::nullopt;
  });
}

std::vector<TppCrossTabRendererClass> ppCrossTabRenderers() {
  return TheRegistry().Copy();
}
