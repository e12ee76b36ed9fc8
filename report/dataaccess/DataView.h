// TdaCustomDataView: what every data view of the data-access designer has in common. A view
// is a child of its report's data module and owns the pipelines it feeds (its children). It
// stores the geometry of its window in the data workspace, opens its pipelines when it is
// activated (and before its report prints), and saves and restores itself alone through its
// template. Concrete views of a session create their pipelines, datasets and data sources in
// the hooks CreateDataPipelines, InitDataPipeline and ConnectDataPipelines.
#pragma once

#include <memory>

#include "report/engine/DataView.h"
#include "report/engine/Template.h"

class TdaDataModule;
class TdaDataViewTemplate;
class TppDataDictionary;

class TdaCustomDataView : public TdaDataView {
  KOVAR_CLASS(TdaCustomDataView, TdaDataView)
  using OwnerType = TComponent;

  explicit TdaCustomDataView(TComponent* AOwner);
  ~TdaCustomDataView() override;

  static void Publish(TPublisher<TdaCustomDataView>& p);

  // ---- the window's geometry and columns, kept for the data workspace ----
  Integer Height() const { return height_; }
  void SetHeight(Integer value) { height_ = value; }
  Integer Left() const { return left_; }
  void SetLeft(Integer value) { left_ = value; }
  Integer NameColumnWidth() const { return nameColumnWidth_; }
  void SetNameColumnWidth(Integer value) { nameColumnWidth_ = value; }
  Integer SizeColumnWidth() const { return sizeColumnWidth_; }
  void SetSizeColumnWidth(Integer value) { sizeColumnWidth_ = value; }
  Byte SortMode() const { return sortMode_; }
  void SetSortMode(Byte value) { sortMode_ = value; }
  Integer Top() const { return top_; }
  void SetTop(Integer value) { top_ = value; }
  Integer TypeColumnWidth() const { return typeColumnWidth_; }
  void SetTypeColumnWidth(Integer value) { typeColumnWidth_ = value; }
  Integer Width() const { return width_; }
  void SetWidth(Integer value) { width_ = value; }

  TdaDataViewTemplate* Template() const { return template_.get(); }
  // The data module the view is a child of, or nil.
  TdaDataModule* DataModule() const;

  // ---- pipelines: the view's children ----
  int GetDataPipelineCount() const override { return GetChildCount(); }
  TppDataPipeline* GetDataPipeline(int index) const override;
  int DataPipelineCount() const { return GetDataPipelineCount(); }
  // Adds it as a child; its index.
  virtual int AddDataPipeline(TppDataPipeline* aPipeline);
  virtual void RemoveDataPipeline(TppDataPipeline* aPipeline);
  // A pipeline arriving that another component owns is given to the view first.
  void AddChild(TppRelative* aChild) override;
  // Takes the other view's pipelines as children and as their owner.
  void Transfer(TppRelative* aSource) override;
  // The first pipeline of any view of the same data module with that user name (ignoring
  // case), else the usual search.
  TppCommunicator* FindUserName(const String& aUserName) override;

  // ---- activity ----
  // Activating connects (or first creates) the pipelines; then each is opened or closed.
  void SetActive(bool value) override;
  // Subscribes to the report's events: it activates the view before the report prints.
  void SetReport(TppCustomReport* value) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  // Opens the view; a master of other views goes back to no record (daForgetTraversal).
  virtual void BeforeReportPrint();

  // ---- class information (the view kinds offered to users) ----
  String GetClassDescription() const override { return ClassName(); }
  // The name of the bitmap resource that pictures the kind.
  virtual String ClassGlyphName() const { return "DANODATAVIEW"; }
  // As a template class of the New items gallery: the class name, and the picture
  // "DANODATAVIEW" (null while no library has registered it).
  static String ClassDescription(TClass aClass);
  static std::unique_ptr<TBitmap> ClassGlyph(TClass aClass);
  // A kind that answers false is not offered to users.
  virtual bool ClassIsAvailable() const { return false; }
  // The form class registered for the preview dialog, nil when none.
  virtual TClass GetPreviewFormClass() const;
  // The kind's design dialog class; none here.
  virtual TClass GetDesignerClass() const { return nullptr; }

  // ---- links and data settings: nothing in the base kind ----
  virtual bool LinkByDictionary(TppDataDictionary* aDictionary) { (void)aDictionary; return false; }
  virtual void AddLink(TdaDataView* aMaster) { (void)aMaster; }
  virtual void RemoveLink(TdaDataView* aMaster) { (void)aMaster; }
  virtual Integer GetFieldLinkColor(const String& aFieldName) { (void)aFieldName; return 0; }
  virtual Integer GetLinkColor() const { return 0; }
  virtual void SetLinkColor(Integer aColor) { (void)aColor; }
  virtual int LinkCount() const { return 0; }
  virtual String GetLinkedCaption() const { return ClassName(); }
  virtual void GetLinkFieldNames(TStrings& aMasterNames, TStrings& aDetailNames) { (void)aMasterNames; (void)aDetailNames; }
  virtual int GetMagicFieldCount() const { return 0; }
  virtual void GetSQLText(TStrings& aText) { (void)aText; }
  // Whether the view is linked to that master anywhere up its chain.
  virtual bool HasMaster(TdaDataView* aDataView) const { (void)aDataView; return false; }
  virtual bool IsLinkable() const { return false; }
  virtual bool CanBeMaster() const { return false; }
  virtual void EditLinks() {}
  virtual void NotifyChange() {}
  virtual void DataSettingsChanged() {}
  virtual void ApplyDataSettings() {}
  virtual void UpdateTools() {}
  virtual bool HasAutoSearchFields() const { return false; }
  // After a layout of an older version was read.
  virtual void Convert(Integer aVersion) { (void)aVersion; }
  // The design dialog of the kind; none is registered, so nothing happens.
  virtual void Design() {}
  // Shows the registered preview dialog for the view, when there is one.
  virtual void Preview();
  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer value) { languageIndex_ = value; }

  // A name for the view when it has none; then each pipeline and its fields are checked
  // against the components of the data module's owner.
  virtual void ValidateComponentNames();
  // Without pipelines: creates, connects and initialises them.
  virtual void CreateDefaults();

  void Loaded() override;
  void ReadState(TReader* Reader) override;

 protected:
  // "Query_" followed by the description as an identifier; a concrete kind calls it again from
  // its own constructor, when its description is known.
  void SetDefaultUserName();
  virtual void CreateDataPipelines() {}
  virtual void InitDataPipeline(TppDataPipeline* aPipeline) { (void)aPipeline; }
  virtual void ConnectDataPipelines() {}

 private:
  Integer height_ = 0;
  Integer left_ = 0;
  Integer nameColumnWidth_ = 105;
  Integer sizeColumnWidth_ = 35;
  Byte sortMode_ = 0;
  std::unique_ptr<TdaDataViewTemplate> template_;
  Integer top_ = 0;
  Integer typeColumnWidth_ = 52;
  Integer width_ = 0;
  Integer languageIndex_ = 0;
};

// Puts a pipeline that is no detail back where no report has moved it: no record index, so the
// details linked to it take every row (and follow it there at once), nothing traversed, the
// state its data gives. The cursor stays where it is.
void daForgetTraversal(TppDataPipeline* aPipeline);

// Saves and restores one data view: a load reads a copy of the view beside it and the view
// takes over the copy's pipelines; a failed load gives back the pipelines it had.
class TdaDataViewTemplate : public TppTemplate {
  KOVAR_CLASS(TdaDataViewTemplate, TppTemplate)

  explicit TdaDataViewTemplate(TdaCustomDataView* aDataView);
  ~TdaDataViewTemplate() override;

  TdaCustomDataView* DataView() const { return dataView_; }
  void New() override;

 protected:
  void ComponentRead(TComponent* aComponent) override;
  void SetCurrentComponent(TReader& aReader, TComponent* aComponent, String& aName) override;
  bool SaveState() override;
  void RestoreState(bool aSuccess) override;

 private:
  TdaCustomDataView* dataView_;
  TdaCustomDataView* loadedDataView_ = nullptr;  // owned by the root while a load runs
  TdaCustomDataView* savedDataView_ = nullptr;   // owned during a load
};
