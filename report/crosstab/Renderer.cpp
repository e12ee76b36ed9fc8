// The renderer registry: style names to renderer classes, behind one lock because crosstabs
// generate on whichever thread prints their report.
#include "report/crosstab/Renderer.h"

#include <algorithm>
#include <mutex>

#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTabInterface.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<TppCrossTabRendererClass> classes;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void TppCustomCrossTabRenderer::SetStatusText(const String& aText) {
  StatusText = aText;
  if (crossTab_) crossTab_->ShowStatus(aText);
}

void ppRegisterCrossTabRenderer(const TppCrossTabRendererClass& aClass) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.classes, [&aClass](const TppCrossTabRendererClass& entry) {
    return entry.RendererClass == aClass.RendererClass || SameText(entry.StyleName, aClass.StyleName);
  });
  registry.classes.push_back(aClass);
}

void ppUnRegisterCrossTabRenderer(TClass aClass) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.classes,
                [aClass](const TppCrossTabRendererClass& entry) { return entry.RendererClass == aClass; });
}

std::optional<TppCrossTabRendererClass> ppFindCrossTabRenderer(const String& aName) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto byStyle = std::find_if(registry.classes.begin(), registry.classes.end(),
                              [&aName](const TppCrossTabRendererClass& entry) { return SameText(entry.StyleName, aName); });
  if (byStyle != registry.classes.end()) return *byStyle;
  auto byClass = std::find_if(registry.classes.begin(), registry.classes.end(), [&aName](const TppCrossTabRendererClass& entry) {
    return entry.RendererClass && SameText(entry.RendererClass->ClassName(), aName);
  });
  if (byClass != registry.classes.end()) return *byClass;
  return std::nullopt;
}

std::vector<TppCrossTabRendererClass> ppCrossTabRenderers() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.classes;
}
