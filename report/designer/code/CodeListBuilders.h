// The code explorer's builders: the list of a band's variables, of an object's events and of
// the programs under a node of the code module's tree, each item holding its program (when it
// has one) and the kind of program it stands for; and the code module's tree.
#pragma once

#include "report/designer/toolwindows/ListBuilders.h"
#include "report/designer/toolwindows/TreeBuilders.h"

class TraCodeModule;
class TraProgram;
class TraReportListView;
class TraReportTreeView;

using TraGetCodeModuleEvent = TMethodRef<void(TObject* Sender, TraCodeModule*& aModule)>;

// The help file of the scripting language.
inline constexpr const char* raHelpFileName = "RSL.hlp";

// The name under which a kind of program is found in the help: "EventHandlers" for 0 …
String raProgramKindHelpName(Byte aKind);
// The signature as one line: its trailing line break left out.
String raSignatureLine(const TraProgram* aProgram);

class TraVariableListBuilder : public TppVariableListBuilder {
  KOVAR_CLASS(TraVariableListBuilder, TppVariableListBuilder)

  explicit TraVariableListBuilder(TppReportListView* aListView) : TppVariableListBuilder(aListView) {}

  void Build() override;
  void GetHelpKeyword(String& aText) override;
  void GetHelpFile(String& aText) override;
  // The caption a handler is attached under: its component's user name.
  virtual String HandlerCaption(TraProgram* aHandler);
  // The items holding the object go with their kinds.
  void RemoveObject(TObject* aObject) override;

  TraGetCodeModuleEvent OnGetCodeModule;

 protected:
  TraCodeModule* CodeModule();
  TraReportListView* CodeList() const;
  // Each handler of the module, in module order, is given to the first item of its caption
  // whose object is the handler's component (or any, for an unbound handler); a later one
  // replaces an earlier one. One index of the captions, so the work grows with the items and
  // handlers, not their product.
  void AttachHandlers();
  void SelectFirstProgram();
};

class TraEventListBuilder : public TraVariableListBuilder {
  KOVAR_CLASS(TraEventListBuilder, TraVariableListBuilder)

  explicit TraEventListBuilder(TppReportListView* aListView);

  void Build() override;
  void GetHelpKeyword(String& aText) override;
  // The event name.
  String HandlerCaption(TraProgram* aHandler) override;
};

class TraCodeModuleListBuilder : public TraEventListBuilder {
  KOVAR_CLASS(TraCodeModuleListBuilder, TraEventListBuilder)

  explicit TraCodeModuleListBuilder(TppReportListView* aListView);

  void Build() override;
  void GetHelpKeyword(String& aText) override;
  void GetHelpFile(String& aText) override { aText = raHelpFileName; }

 private:
  void AddItem(const String& aCaption, TraProgram* aProgram, Byte aKind);
};

class TraCodeModuleTreeBuilder : public TppTreeBuilder {
  KOVAR_CLASS(TraCodeModuleTreeBuilder, TppTreeBuilder)

  explicit TraCodeModuleTreeBuilder(TppReportTreeView* aTreeView) : TppTreeBuilder(aTreeView) {}

  void Build() override;
  void GetHelpKeyword(String& aText) override;
  void GetHelpFile(String& aText) override { aText = raHelpFileName; }

 private:
  TTreeNode* AddModuleNode(TTreeNode* aParent, int aMessage, const String& aImage, Byte aKind);
};
