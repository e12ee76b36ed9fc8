// TppAutoSearchDialog, the form registered for TppCustomAutoSearchDialog: the report hands it
// its criteria, it sorts them into groups by data view, shows a panel per criterion and closes
// with OK only when every panel accepts what was entered, which by then is stored in the
// report's own criteria. Cancel stores nothing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "report/engine/AutoSearchDialog.h"
#include "report/foundation/Forms.h"

class TButton;
class TLabel;
class TPanel;
class TShape;
class TppAutoSearchField;
class TppAutoSearchGroups;
class TppAutoSearchNotebook;
class TppAutoSearchPanel;

class TppAutoSearchDialog : public TppCustomAutoSearchDialog, public IppAutoSearchDialog {
  KOVAR_CLASS(TppAutoSearchDialog, TppCustomAutoSearchDialog)

  explicit TppAutoSearchDialog(TComponent* aOwner);
  ~TppAutoSearchDialog() override;

  void LanguageChanged() override;
  virtual TppAutoSearchGroups* GetAutoSearchGroups() { return groups_.get(); }
  // Owned copies of the other container's groups and fields.
  virtual void AssignAutoSearchGroups(TppAutoSearchGroups* aSource);
  // The groups borrow the fields: the values entered are stored in the report's own.
  void SetAutoSearchFields(const std::vector<TppAutoSearchField*>& fields) override;
  void SetOnDialogClose(std::function<void()> handler) override { onDialogClose_ = std::move(handler); }
  // Builds the panels the first time; every time fits the form to them.
  void Init() override;
  // Around the creation of each panel: a descendant may choose another class or adjust it.
  virtual void BeforeCreatePanel(TppAutoSearchField* aField, TClass& aPanelClass);
  virtual void AfterCreatePanel(TppAutoSearchField* aField, TppAutoSearchPanel* aPanel);

  // Closes with OK when every panel accepts its values; else stays open with them marked.
  void btnOKClick(TObject* Sender);
  TppAutoSearchNotebook* Notebook() const { return notebook_.get(); }

  TPanel* pnlBottom = nullptr;
  TShape* shpMandatory = nullptr;
  TLabel* lblMandatory = nullptr;
  TPanel* pnlButtons = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

  static constexpr Integer kButtonPanelHeight = 42;
  static constexpr Integer kMinClientWidth = 438;
  static constexpr Integer kMaxClientWidth = 1000;

 protected:
  void Activate() override;
  void DoClose(TCloseAction& Action) override;
  void BeforeDestruction() override;

 private:
  std::unique_ptr<TppAutoSearchGroups> groups_;
  std::unique_ptr<TppAutoSearchNotebook> notebook_;
  std::function<void()> onDialogClose_;
};

// Registers the dialog for TppCustomAutoSearchDialog (done at start-up; again after an
// unregistration).
void ppRegisterAutoSearchDialog();
