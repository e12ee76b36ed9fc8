// The query view's master/detail links: made by hand (a field dragged onto another view's
// field or in the link dialog), undone one by one or all at once, and the Link tool that
// offers them.
//
// Links are made by hand in QueryDataViewLinks.cpp: AddLink takes a master view and the two fields'
// aliases and refuses the view itself, a view that already follows it and an empty alias; when the
// link changes a column name, the pipeline field of that name follows on both sides. RemoveLink of
// the last link forgets the master; UnlinkMaster runs when the master's query turns to hand-edited
// text (81); UpdateTools switches the Link tool by the other views. RemoveLink (unless the view is
// being freed), CheckLinks dropping a link and UnlinkMaster call the view's OnLinkChange, for the
// data workspace's window to redraw its links. LinkByDictionary joins views over one table each by
// the dictionary's join rows (only with AutoJoin), this view as detail first, then as master; an
// inner-join row makes the detail skip masters without rows, and a row that would close a ring of
// views is not used.
#include "report/dataaccess/QueryDataView.h"

#include <memory>

#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/LinkDialog.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/Table.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/Forms.h"

namespace {

// The pipeline's field of the old column name takes the new one.
void RenamePipelineField(TdaDataView* aView, const String& aOldName, const String& aNewName) {
  if (!aView || aOldName == aNewName || aView->GetDataPipelineCount() == 0) return;
  TppDataPipeline* pipeline = aView->GetDataPipeline(0);
  for (Integer i = 0; i < pipeline->GetFieldCount(); ++i)
    if (TppField* field = pipeline->GetField(i); field && SameText(field->FieldName(), aOldName)) {
      field->SetFieldName(aNewName);
      return;
    }
}

}  // namespace

void TdaQueryDataView::AddLink(TdaDataView* aMaster, const String& aMasterFieldAlias,
                               const String& aDetailFieldAlias) {
  if (!aMaster || !sql_ || aMasterFieldAlias.empty() || aDetailFieldAlias.empty()) return;
  // A view cannot follow itself or a view that already follows it.
  auto* master = dynamic_cast<TdaQueryDataView*>(aMaster);
  if (!master || master == this || master->HasMaster(this) || !master->SQL()) return;
  if (MasterDataView()) sql_->FreeLinks();
  SetMasterDataView(aMaster);
  LinkFields(master, aMasterFieldAlias, aDetailFieldAlias);
  SetOutOfSync(true);
  NotifyChange();
}

void TdaQueryDataView::LinkFields(TdaQueryDataView* aMaster, const String& aMasterFieldAlias,
                                  const String& aDetailFieldAlias) {
  TdaSQL* masterSQL = sql_ ? sql_->MasterSQL() : nullptr;
  if (!masterSQL) return;
  TdaField* masterField = masterSQL->FindFieldByAlias(aMasterFieldAlias);
  TdaField* detailField = sql_->FindFieldByAlias(aDetailFieldAlias);
  if (!masterField || !detailField) return;
  const String oldMasterName = masterField->SQLFieldName();
  const String oldDetailName = detailField->SQLFieldName();
  sql_->CreateLink(masterField, detailField);
  if (aMaster) {
    aMaster->DataSettingsChanged();
    RenamePipelineField(aMaster, oldMasterName, masterField->SQLFieldName());
  }
  RenamePipelineField(this, oldDetailName, detailField->SQLFieldName());
  if (aMaster) aMaster->NotifyChange();
}

void TdaQueryDataView::RemoveLink(int aIndex) {
  if (!sql_ || aIndex < 0 || aIndex >= sql_->LinkCount()) return;
  sql_->RemoveLink(sql_->Links(aIndex));
  if (sql_->LinkCount() > 0) {
    if (auto* master = dynamic_cast<TdaCustomDataView*>(MasterDataView())) master->NotifyChange();
  } else {
    SetMasterDataView(nullptr);
  }
  SetOutOfSync(true);
  if (!destroying_) DoOnLinkChange();
}

void TdaQueryDataView::EditLinks(const std::vector<TdaCustomDataView*>& aCandidates) {
  if (!sql_) return;
  std::vector<TdaQueryDataView*> views;
  std::vector<TdaSQL*> sqls;
  for (TdaCustomDataView* candidate : aCandidates)
    if (auto* view = dynamic_cast<TdaQueryDataView*>(candidate); view && view != this && view->SQL()) {
      views.push_back(view);
      sqls.push_back(view->SQL());
    }
  int chosen = -1;
  if (!ShowLinkDialog(sqls, chosen)) return;
  if (sql_->MasterSQL() && chosen >= 0) {
    SetMasterDataView(views[static_cast<std::size_t>(chosen)]);
    sql_->ClearLinkColors();
    sql_->SetLinkColors();
    SetOutOfSync(true);
    NotifyChange();
  } else {
    RemoveMaster();
  }
}

bool TdaQueryDataView::ShowLinkDialog(const std::vector<TdaSQL*>& aSQLs, int& aIndex) {
  aIndex = -1;
  if (!sql_ || !GetReplaceableFormClass(TdaCustomLinkDataViewDialog::StaticClass())) return false;
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TdaCustomLinkDataViewDialog::StaticClass(), this));
  auto* dialog = dynamic_cast<IdaLinkDataViewDialog*>(form.get());
  if (!dialog) return false;
  dialog->SetDetailSQL(sql_);
  dialog->SetMasterSQLList(aSQLs);
  const bool ok = dialog->Execute();
  if (ok) {
    const auto found = std::find(aSQLs.begin(), aSQLs.end(), dialog->GetMasterSQL());
    if (found != aSQLs.end()) aIndex = static_cast<int>(found - aSQLs.begin());
    RefreshLinkColors(true);
  }
  return ok;
}

void TdaQueryDataView::RefreshLinkColors(bool aMasterSide) {
  if (!sql_) return;
  sql_->SetLinkColors();
  if (aMasterSide) {
    if (TdaSQL* master = sql_->MasterSQL()) master->SetLinkColors();
    return;
  }
  TdaDataModule* module = DataModule();
  if (!module) return;
  std::vector<TdaCustomDataView*> views;
  module->GetLinkableDataViews(views);
  for (TdaCustomDataView* view : views)
    if (auto* query = dynamic_cast<TdaQueryDataView*>(view); query && query != this && query->HasMaster(this) && query->SQL())
      query->SQL()->SetLinkColors();
}

void TdaQueryDataView::UpdateTools(const std::vector<TdaDataView*>& aDataViews) {
  bool linkable = sql_ && !sql_->EditSQLAsText();
  if (linkable) {
    linkable = false;
    for (TdaDataView* other : aDataViews)
      if (auto* view = dynamic_cast<TdaCustomDataView*>(other);
          view && view != this && view->IsLinkable() && !view->HasMaster(this)) {
        linkable = true;
        break;
      }
  }
  const TdaToolSet link = daTool(daLinkTool);
  SetEnabledTools(static_cast<TdaToolSet>(linkable ? EnabledTools() | link : EnabledTools() & ~link));
}

void TdaQueryDataView::UnlinkMaster() {
  if (!MasterDataView()) return;
  SetMasterDataView(nullptr);
  if (sql_) sql_->FreeLinks();
  DoOnLinkChange();
  NotifyChange();
  SetOutOfSync(true);
}

bool TdaQueryDataView::LinkByDictionary(std::vector<TdaQueryDataView*>& aDataViews, TppDataDictionary* aDictionary) {
  if (!aDictionary || !aDictionary->AutoJoin() || !sql_) return false;
  std::vector<TdaQueryDataView*> joined;
  for (TdaQueryDataView* candidate : aDataViews) {
    if (!candidate || candidate == this || !candidate->SQL() || candidate->SQL()->SelectedTableCount() != 1) continue;
    bool done = false;
    if (!MasterDataView()) done = JoinByDictionary(this, candidate, aDictionary);
    if (!done && !candidate->MasterDataView()) done = JoinByDictionary(candidate, this, aDictionary);
    if (done) joined.push_back(candidate);
  }
  aDataViews.clear();
  if (joined.empty()) return false;
  aDataViews.push_back(this);
  aDataViews.insert(aDataViews.end(), joined.begin(), joined.end());
  return true;
}

bool TdaQueryDataView::JoinByDictionary(TdaQueryDataView* aDetail, TdaQueryDataView* aMaster,
                                        TppDataDictionary* aDictionary) {
  TdaSQL* masterSQL = aMaster ? aMaster->SQL() : nullptr;
  TdaSQL* detailSQL = aDetail ? aDetail->SQL() : nullptr;
  // Neither a view following itself nor a ring of views.
  if (!masterSQL || !detailSQL || aMaster == aDetail || aMaster->HasMaster(aDetail)) return false;
  for (int m = 0; m < masterSQL->SelectedTableCount(); ++m)
    for (int d = 0; d < detailSQL->SelectedTableCount(); ++d) {
      String joinType;
      TStringList masterNames, detailNames, operators;
      if (!aDictionary->FindJoin(masterSQL->SelectedTables(m)->FullName(), detailSQL->SelectedTables(d)->FullName(),
                                 joinType, masterNames, detailNames, operators))
        continue;
      // A row without a partner for its last master names links the pairs it has.
      std::vector<std::pair<TdaField*, TdaField*>> pairs;
      bool usable = true;
      for (int i = 0; usable && i < masterNames.Count(); ++i) {
        const String masterName = Trim(masterNames[i]);
        if (masterName.empty()) continue;
        TdaField* masterField = masterSQL->FindFieldByName(masterName);
        TdaField* detailField = i < detailNames.Count() ? detailSQL->FindFieldByName(Trim(detailNames[i])) : nullptr;
        usable = masterField && (i >= detailNames.Count() || detailField);
        if (usable && detailField) pairs.emplace_back(masterField, detailField);
      }
      if (!usable || pairs.empty()) continue;
      detailSQL->SetSkipWhenNoRecords(joinType == "dajtInner");
      detailSQL->SetMasterSQL(masterSQL);
      for (const auto& [masterField, detailField] : pairs)
        aDetail->LinkFields(dynamic_cast<TdaQueryDataView*>(aDetail->MasterDataView()), masterField->Alias(),
                            detailField->Alias());
      aDetail->SetMasterDataView(aMaster);
      aDetail->SetOutOfSync(true);
      aDetail->NotifyChange();
      return true;
    }
  return false;
}
