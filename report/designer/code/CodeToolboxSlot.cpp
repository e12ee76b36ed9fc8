// The code toolbox put into the Calc page's toolbox panel.
#include <memory>

#include "report/designer/base/DesignerRegistrations.h"

#include "platform/gui/Panel.h"
#include "report/designer/code/CodeManager.h"
#include "report/designer/code/ToolBox.h"
#include "report/designer/code/ToolExplorer.h"
#include "report/designer/code/ToolTexts.h"
#include "report/engine/CustomReport.h"

namespace {

// Holds the toolbox by value, so the explorer goes away with the slot, while the tab strip belongs
// to the panel. Calls pass straight through to the toolbox or its explorer.
class TCodeToolboxSlot : public TraCodeToolboxSlot {
 public:
  TCodeToolboxSlot(TraCodeManager* aPage, TPanel* aPanel) : toolbox_(aPanel, true) {
    toolbox_.Explorer()->OnHelp = TppHelpEvent(static_cast<TppDesignModule*>(aPage), &TppDesignModule::DoHelp);
  }
  void SetReport(TppCustomReport* aReport) override { toolbox_.SetReport(aReport); }
  void LanguageChanged(Integer) override { toolbox_.LanguageChanged(); }
  void SaveStates(int aSlot) override { toolbox_.Explorer()->SaveStates(aSlot); }
  void RestoreStates(int aSlot) override { toolbox_.Explorer()->RestoreStates(aSlot); }
  Integer TreeHeight() const override { return toolbox_.Explorer()->TreePanel()->Height(); }
  void SetTreeHeight(Integer aHeight) override { toolbox_.Explorer()->TreePanel()->SetHeight(aHeight); }
  bool CreateDragText(TObject* aSource, String& aText) override {
    // The leading :: is needed: inside this method the plain name finds the method itself, which
    // hides the free function.
    std::unique_ptr<TraToolDragDrop> builder = ::CreateDragText(aSource);
    // A source that is no toolbox list gives false and leaves aText alone. A toolbox list without
    // a selection still gives true, with an empty text.
    if (!builder) return false;
    aText = builder->GetText();
    return true;
  }

 private:
  TraToolBox toolbox_;
};

}  // namespace

void RegisterCodeToolbox() {
  // The page gets ownership of each slot through the returned pointer.
  TraCodeManager::SetToolboxFactory([](TraCodeManager* aPage, TPanel* aPanel) -> std::unique_ptr<TraCodeToolboxSlot> {
    return std::make_unique<TCodeToolboxSlot>(aPage, aPanel);
  });
}

void UnregisterCodeToolbox() { TraCodeManager::SetToolboxFactory(nullptr); }
