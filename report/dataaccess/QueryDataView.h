// TdaQueryDataView: the data view the query designer and wizard build. It owns one query (TdaSQL,
// streamed with it as a sub-child, so it is not one of the view's children, which are its
// pipelines) and a session, and keeps its pipeline in step with the query lazily: every change
// marks the view out of sync (event 78 to its subscribers), and the pipeline is rebuilt when the
// view is next activated, printed or asked to apply its settings. A view of a concrete session
// descends from it, names its session and makes its pipeline and the dataset behind it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "report/dataaccess/DataView.h"

class TdaSQL;
class TdaSession;
class TppAutoSearchField;

// The events a query view sends to its details and the data workspace.
inline constexpr Integer daOutOfSyncEvent = 78;
inline constexpr Integer daSelectFieldsChangedEvent = 79;
inline constexpr Integer daCriteriaChangedEvent = 80;
inline constexpr Integer daSQLTextEditedEvent = 81;
inline constexpr Integer daPipelineNameChangedEvent = 82;
inline constexpr Integer daOrderByFieldsChangedEvent = 83;
// The Link tool of the data view window, and the tools left to a view whose SQL is hand-edited.
inline constexpr int daLinkTool = 8;
inline constexpr TdaToolSet daTextSQLTools = daTool(1) | daTool(9);

using TdaGenerateSQLEvent = std::function<void(TdaDataView* aSender, TdaSQL* aSQL)>;
using TdaDataViewEvent = std::function<void(TdaDataView* aSender)>;

class TdaQueryDataView : public TdaCustomDataView {
  KOVAR_CLASS(TdaQueryDataView, TdaCustomDataView)
  using OwnerType = TComponent;

  explicit TdaQueryDataView(TComponent* AOwner);
  ~TdaQueryDataView() override;

  static void Publish(TPublisher<TdaQueryDataView>& p);

  TdaSQL* SQL() const { return sql_; }
  TdaSession* Session() const { return session_.get(); }
  const String& MasterDataViewUserName() const { return masterDataViewUserName_; }
  void SetMasterDataViewUserName(const String& value) { masterDataViewUserName_ = value; }
  bool OutOfSync() const { return outOfSync_; }
  // True deactivates an active view first and tells the subscribers (78); either marks the
  // report modified.
  void SetOutOfSync(bool value);

  TdaGenerateSQLEvent OnBeforeGenerateSQL;
  TdaGenerateSQLEvent OnAfterGenerateSQL;
  TdaDataViewEvent OnChange;
  // The view's master/detail links changed (a link removed, the links checked or dropped).
  TdaDataViewEvent OnLinkChange;
  TdaDataViewEvent OnMasterRenamed;
  void DoOnLinkChange();

  // ---- names ----
  // Outside reading: a name in use gets a number, and the query's pipeline name follows it.
  void SetUserName(const String& aUserName) override;
  void GetUniqueName(TComponent* aChild, String& aName) override;
  // "daSQL" and the smallest number no query of another view of the module uses.
  // Given once the view has a parent.
  String MakeSQLName() const;
  void EnsureSQLName();
  // The view becomes "Query_" + the pipeline name, its pipeline the pipeline name.
  void NameFromSQL();
  void ValidateComponentNames() override;

  // ---- the query as a child ----
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
  // A query arriving replaces the view's own; other children are pipelines.
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  void SetParent(TppRelative* aParent) override;

  // ---- answers from the query ----
  String GetDescription() const override;
  // The class registered as "TdaQueryDesigner" (the design library registers it); nil without.
  TClass GetDesignerClass() const override;
  Integer GetLinkColor() const override;
  void SetLinkColor(Integer aColor) override;
  bool HasAutoSearchFields() const override;
  int GetMagicFieldCount() const override;
  int LinkCount() const override;
  void GetSQLText(TStrings& aText) override;
  Integer GetFieldLinkColor(const String& aFieldName) override;
  void GetLinkFieldNames(TStrings& aMasterNames, TStrings& aDetailNames) override;
  bool IsLinkable() const override;
  bool CanBeMaster() const override;
  bool HasMaster(TdaDataView* aDataView) const override;
  String GetLinkedCaption() const override;

  // ---- the life of the pipeline ----
  // The query edited by the designer or wizard: copied in, with the events of what differed.
  void AssignSQL(TdaSQL* aSQL);
  // Rebuilds the pipeline's fields and master links from the query.
  virtual void SyncWithSQL();
  void SetActive(bool value) override;
  void BeforeReportPrint() override;
  void DataSettingsChanged() override;
  void ApplyDataSettings() override;
  void CreateDefaults() override;
  void NotifyChange() override;
  void SetReport(TppCustomReport* value) override;
  void SetAutoSearchTabOrder(Integer value) override;
  void EnsureDataDictionary();
  // The master's query becomes the query's master; the view hears the master's events.
  // A detail view hears its master's events 78 to 83; its pipeline's master field links come from
  // the rewritten text's magic links.
  void SetMasterDataView(TdaDataView* value) override;
  // From a layout below version 6000 the column names are made anew and the report's data fields
  // (main report and every child report) point at the new names.
  void Convert(Integer aVersion) override;
  void Loaded() override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void DoBeforeGenerateSQL(TdaSQL* aSQL);
  void DoAfterGenerateSQL(TdaSQL* aSQL);

  // ---- master/detail links ----
  using TdaCustomDataView::AddLink;
  using TdaCustomDataView::RemoveLink;
  using TdaCustomDataView::UpdateTools;
  using TdaCustomDataView::LinkByDictionary;
  // Makes the view the detail of aMaster, linking the fields of the two aliases. Nothing happens
  // without a master or an alias, onto the view itself or onto a view that follows this one.
  void AddLink(TdaDataView* aMaster, const String& aMasterFieldAlias, const String& aDetailFieldAlias);
  // Removes one link of the query; the last one takes the master with it.
  void RemoveLink(int aIndex);
  // Joins this view with views of the list over one table each by the dictionary's join rows,
  // either way round; the list becomes this view and those joined (empty when none).
  bool LinkByDictionary(std::vector<TdaQueryDataView*>& aDataViews, TppDataDictionary* aDictionary);
  // The first join row from a table of the master to one of the detail whose fields both
  // queries have; an inner join skips masters without details.
  static bool JoinByDictionary(TdaQueryDataView* aDetail, TdaQueryDataView* aMaster, TppDataDictionary* aDictionary);
  // The Link tool is on when another view of the list can lead this one.
  void UpdateTools(const std::vector<TdaDataView*>& aDataViews);
  using TdaCustomDataView::EditLinks;
  // The link dialog over the candidates' queries; after OK the chosen candidate leads this
  // view, or none when the dialog left no link.
  // Through the replaceable-form registry and IdaLinkDataViewDialog (LinkDialog.h); the form is the
  // design library's, and without it nothing changes.
  void EditLinks(const std::vector<TdaCustomDataView*>& aCandidates);
  // Runs the form registered for the link dialog (freed in every case); on OK aIndex is the
  // position of the chosen master's query in the list, else -1. The dialog's answer.
  bool ShowLinkDialog(const std::vector<TdaSQL*>& aSQLs, int& aIndex);
  // The query's link colours again, and those of the master (master side) or of the views
  // that follow this one.
  void RefreshLinkColors(bool aMasterSide);
  // ---- autosearch ----
  // One field on the main report for each criterion marked auto-search, owned by the view.
  void CreateAutoSearchFields();
  // Frees this view's fields on the main report; their criteria stay.
  void FreeAutoSearchFields();
  int AutoSearchFieldCount() const { return static_cast<int>(autoSearchFields_.size()); }
  TppAutoSearchField* AutoSearchFields(int aIndex) const { return autoSearchFields_.at(static_cast<std::size_t>(aIndex)); }
  // A field the report made for this view's pipeline (event 66) gets a criterion of its field.
  void AttachAutoSearchField(TppAutoSearchField* aField);
  // The report asks for its values (event 12): each of this view's fields hands its text to its
  // criterion as a literal; the view then goes out of sync and tells its details (80).
  void ApplyAutoSearchValues();
  // The change handler of this view's fields: the criterion follows the field.
  void AutoSearchFieldChanged(TppAutoSearchField* aField);

  // Drops the links the master can no longer serve.
  virtual void CheckLinks();
  // Forgets the master and the links to it.
  virtual void RemoveMaster();
  virtual void UnlinkMaster();

 protected:
  // Gives the view its session (owned); a concrete view calls it from its constructor.
  void AttachSession(std::unique_ptr<TdaSession> aSession);
  // The concrete view hands the query's text to its dataset here, at the start of a rebuild.
  virtual void UpdateDataSetSQL() {}
  void SQLToDataView();
  void CreatePipelineLinks(TppDataPipeline* aPipeline);
  // Looks the stored master up by its name, then the name followed by 1 to 8.
  void FixUpMasterDataView();
  void PrepareTraversals();
  // In the main report and every child report under it.
  void ReplaceReportDataField(TppDataPipeline* aPipeline, const String& aOldName, const String& aNewName);
  // A criterion on the field's FieldName, with its operator, literal value and flags; false
  // when the query offers no such field.
  bool AttachToCriterion(TppAutoSearchField* aField);
  // Lists the field and links the two, so that a field freed elsewhere is heard of.
  void ListAutoSearchField(TppAutoSearchField* aField);
  // A listed field is being freed: its criterion goes too, unless the view frees its own.
  void AutoSearchFieldRemoved(TppAutoSearchField* aField);
  // Links a field of the master query to one of this query, by alias; pipeline fields whose
  // column names the link changed follow on both sides.
  void LinkFields(TdaQueryDataView* aMaster, const String& aMasterFieldAlias, const String& aDetailFieldAlias);

 private:
  void TakeSQL(TdaSQL* aSQL);
  void ReleaseSQL();
  bool ReadingOrLoading() const;
  void SQLModified(TdaSQL* aSQL);

  String masterDataViewUserName_;
  std::unique_ptr<TdaSession> session_;
  TdaSQL* sql_ = nullptr;  // owned as a component
  bool inSetActive_ = false;
  bool syncing_ = false;
  bool outOfSync_ = false;
  bool destroying_ = false;
  std::vector<TppAutoSearchField*> autoSearchFields_;  // the view owns them; the main report lists them
  bool freeingAutoSearchFields_ = false;
};
