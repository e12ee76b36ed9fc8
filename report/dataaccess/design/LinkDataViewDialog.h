// TdaLinkDataViewDialog, the form registered for TdaCustomLinkDataViewDialog (by the library's
// start-up, taken back at its last Finalize): makes one query the detail of another. The user picks
// the master among the candidates, pairs detail fields with master fields and chooses whether
// masters without details print. Links made or removed here reach the detail query only on OK;
// Cancel puts back what was there. The view reaches it through IdaLinkDataViewDialog
// (report/dataaccess/LinkDialog.h), since the foundation's dialog class cannot name queries;
// without this library a query view's EditLinks finds no form and changes nothing.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"
#include "report/dataaccess/LinkDialog.h"
#include "report/foundation/Forms.h"

class TBevel;
class TButton;
class TComboBox;
class TLabel;
class TListBox;
class TRadioButton;
class TdaField;
class TdaSQL;
class TdaSQLLink;

// Where the resizing puts the controls that follow the form's size, at a screen resolution.
struct TdaLinkDialogLayout {
  TRect Detail, Master, Join;  // the three lists
  Integer MasterComboLeft = 0, MasterComboWidth = 0, MasterLabelLeft = 0, AddLeft = 0;
  Integer JoinLabelTop = 0, DeleteTop = 0, ClearTop = 0;
};
// The lists' design positions moved and sized for a form of that size (f = ppi / 96, lengths
// rounded half to even).
// A pure function, so the rules are tested at resolutions other than the machine's; the form
// applies them when it is first activated, after scaling its size by the resolution, and on every
// resize. The design size (470 x 398, scaled with the form on activation) is also the smallest the
// form takes (Constraints), from the program or the user.
TdaLinkDialogLayout daLinkDialogLayout(Integer aWidth, Integer aHeight, Integer aPixelsPerInch,
                                       const TRect& aDetail, const TRect& aMaster, const TRect& aJoin);

class TdaLinkDataViewDialog : public TdaCustomLinkDataViewDialog, public IdaLinkDataViewDialog {
  KOVAR_CLASS(TdaLinkDataViewDialog, TdaCustomLinkDataViewDialog)

  explicit TdaLinkDataViewDialog(TComponent* aOwner);
  // Links the dialog made and Cancel or OK did not take are freed with it.
  ~TdaLinkDataViewDialog() override;

  void SetMasterSQLList(const std::vector<TdaSQL*>& aList) override;
  bool Execute() override;
  void SetDetailSQL(TdaSQL* aSQL) override { detailSQL_ = aSQL; }
  TdaSQL* GetMasterSQL() const override { return masterSQL_; }

  void LanguageChanged() override;
  void FillAll();
  // Leaves out fields that are details themselves (IsDetail, a field of a joined table). A field
  // put back is shown again by refilling the list from the available fields, which puts it at its
  // own place.
  void FillDetailFields();
  void FillMasterFields();
  void FillLinks();
  void UpdateButtons();
  // Links the master entry with the detail entry (rows of the two lists).
  // A link made here is the dialog's own until OK (no owner), and takes its detail field out of the
  // query's available detail link fields (CreateDetailLinkField); deleting it puts the field back
  // (RestoreAvailableDetailLinkField). The detail row keeps the field it shows, and the link takes
  // that field's place among the available fields (IndexOfAvailableDetailLinkField), never the row
  // number, so the field linked is the one shown.
  void AddLink(int aMasterIndex, int aDetailIndex);
  // A stored link deleted here is only detached (SetParent(nullptr)); OK attaches it again and lets
  // the query remove it, so its link colours are taken back, while Cancel merely attaches it again.
  void RemoveLink(TdaSQLLink* aLink);
  // Whether the two entries hold values of one kind (daLinkableTypes); Add refuses others
  // with a warning.
  bool Linkable(int aMasterIndex, int aDetailIndex);
  // Links every master field to the detail field of the same alias and kind.
  void AutoMatch();
  // The links shown, as the detail query will have them after OK.
  int LinkCount() const;
  TdaSQLLink* Links(int aIndex) const;

  void btnAddClick(TObject* Sender);
  void btnDeleteClick(TObject* Sender);
  void btnClearClick(TObject* Sender);
  void btnOKClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);
  void cbxMasterSQLChange(TObject* Sender);
  void ListClick(TObject* Sender);
  void lblIncludeOnlyClick(TObject* Sender);
  void lblIncludeAllClick(TObject* Sender);

  TLabel* lblDetail = nullptr;
  TListBox* lbxDetail = nullptr;
  TButton* btnAdd = nullptr;
  TLabel* lblMasterDataView = nullptr;
  TComboBox* cbxMasterSQL = nullptr;
  TListBox* lbxMaster = nullptr;
  TLabel* lblJoin = nullptr;
  TListBox* lbxJoin = nullptr;
  TButton* btnDelete = nullptr;
  TButton* btnClear = nullptr;
  TBevel* Bevel1 = nullptr;
  TRadioButton* rdbIncludeOnly = nullptr;
  TLabel* lblIncludeOnly = nullptr;
  TRadioButton* rdbIncludeAll = nullptr;
  TLabel* lblIncludeAll = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;
  void Resize() override;
  // The screen's resolution; the layout scales by it over 96.
  virtual Integer ScreenPixelsPerInch() const;

 private:
  void SetMasterSQL(TdaSQL* aSQL);
  void FreeAddedLinks();
  // The resizing rules for the form's present size.
  void ApplyLayout();

  TdaSQL* detailSQL_ = nullptr;
  TdaSQL* masterSQL_ = nullptr;
  std::vector<TdaSQL*> masters_;
  // Each row of lbxDetail is this field of the detail's available detail link fields.
  std::vector<TdaField*> detailRows_;
  // Each row of lbxJoin is this link.
  std::vector<TdaSQLLink*> joinRows_;
  std::vector<TdaSQLLink*> addedLinks_;    // owned until OK hands them to the detail query
  std::vector<TdaSQLLink*> removedLinks_;  // detached; OK frees them, Cancel puts them back
  bool scaled_ = false;
};
