// The designer's Report > Data command: the report's data pipeline and, when its detail band
// has one of its own, the detail band's pipeline, each chosen from the pipelines the report
// can reach ("<None>" first). A double-click takes the name as OK does, without closing.
#pragma once

#include <memory>

#include "report/foundation/Forms.h"

class TButton;
class TLabel;
class TListBox;
class TppDataPipelineList;

class TppDataDialog : public TppCustomDataDialog {
  KOVAR_CLASS(TppDataDialog, TppCustomDataDialog)
  explicit TppDataDialog(TComponent* aOwner);
  ~TppDataDialog() override;

  void LanguageChanged() override;
  void Initialize() override;

  void FormDestroy(TObject* Sender);
  void btnOKClick(TObject* Sender);
  void lbxMasterDataClick(TObject* Sender);
  void lbxMasterDataDblClick(TObject* Sender);
  void lbxDetailDataClick(TObject* Sender);
  void lbxDetailDataDblClick(TObject* Sender);

  TLabel* lblMasterData = nullptr;
  TListBox* lbxMasterData = nullptr;
  TLabel* lblDetailData = nullptr;
  TListBox* lbxDetailData = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 private:
  void FillList(TListBox* aList, TComponent* aPipeline, String& aName);
  void TakeNames();

  String noneText_;
  std::unique_ptr<TppDataPipelineList> pipelines_;
  String masterName_;
  String detailName_;
};
