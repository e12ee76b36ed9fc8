// TppCrossTab: a stretchable report component that summarises the records of its pipeline in
// a grid: the values of its column dimensions run across, those of its row dimensions down,
// each cell holds the value definitions' sums, counts, minimums, maximums or averages, with
// subtotals and grand totals. It owns its definitions (the five lists below, in level order),
// makes and frees the totals that follow them, and owns the engine that fills the matrix and
// the renderer its Style names.
//
// When its band prints it calculates once per fresh print (never while continuing, and never
// when a cached page is generated again, as the count of fresh prints is page state), fits
// what the page allows and continues on later pages across and down as Pagination says.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "report/crosstab/CrossTabInterface.h"
#include "report/crosstab/CrossTabTypes.h"
#include "report/crosstab/CrossTabEngine.h"
#include "report/crosstab/Renderer.h"
#include "report/engine/Stretchable.h"
#include "report/foundation/Forms.h"

class TppColumnDef;
class TppDimension;
class TppElement;
class TppGrandTotal;
class TppRowDef;
class TppValueDef;
class TStringList;

using TppOnCalcDimensionValue = TMethodRef<void(TObject* Sender, TppDimension* aDimension, Variant& aValue)>;
using TppOnFormatCell = TMethodRef<void(TObject* Sender, TppElement* aElement, Integer aColumn, Integer aRow)>;
using TppOnGetDimensionText = TMethodRef<void(TObject* Sender, TppElement* aElement, Integer aColumn, Integer aRow,
                                              const String& aDisplayFormat, const Variant& aValue, String& aText)>;
using TppOnGetDimensionName = TMethodRef<void(TObject* Sender, TppDimension* aDimension, String& aName)>;
using TppOnGetDimensionCaption = TMethodRef<void(TObject* Sender, TppDimension* aDimension, String& aCaption)>;
using TppOnGetDimensionValue =
    TMethodRef<void(TObject* Sender, TppDimension* aDimension, Variant& aValue, bool& aSkip)>;
using TppOnGetTotalCaptionText =
    TMethodRef<void(TObject* Sender, TppElement* aElement, Integer aColumn, Integer aRow, String& aText)>;
using TppOnTraverseRecord = TMethodRef<void(TObject* Sender, TppDataPipeline* aDataPipeline, bool& aSkipRecord)>;
// Told the crosstab's structure changed (design control, designer panel).
using TppCrossTabChangeEvent = std::function<void(class TppCrossTab* aCrossTab)>;

class TppCrossTab : public TppStretchable, public IppCrossTab {
  KOVAR_CLASS(TppCrossTab, TppStretchable)
  using OwnerType = TComponent;

  explicit TppCrossTab(TComponent* AOwner);
  ~TppCrossTab() override;

  // ---- definitions ----
  TppDataPipeline* CrossTabPipeline() const override;
  int ColumnDefCount() const override { return Count(columnDefs_); }
  TppColumnDef* ColumnDefs(int index) const override;
  int RowDefCount() const override { return Count(rowDefs_); }
  TppRowDef* RowDefs(int index) const override;
  int ValueDefCount() const override { return Count(valueDefs_); }
  TppValueDef* ValueDefs(int index) const override;
  int ColumnGrandTotalCount() const override { return Count(columnGrandTotals_); }
  TppGrandTotal* ColumnGrandTotals(int index) const override;
  int RowGrandTotalCount() const override { return Count(rowGrandTotals_); }
  TppGrandTotal* RowGrandTotals(int index) const override;
  // The engine's matrix; null before the first calculation.
  TppMatrix* Matrix() const override { return engine_->Matrix(); }
  TppCrossTabEngine* Engine() const override { return engine_.get(); }
  String CrossTabName() const override { return UserName(); }
  TppCustomReport* CrossTabReport() const override { return GetReport(); }
  TppCustomCrossTabRenderer* Renderer() const { return renderer_.get(); }

  // ---- child management: definitions go to their lists, with their totals ----
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int IndexOfChild(TppRelative* aChild) const override;
  int RemoveChild(TppRelative* aChild) override;
  // Within its list; a value definition's totals move with it. EListError for an index outside
  // the list, which then stays as it was.
  void MoveDefinition(TppRelative* aDefinition, int aNewIndex);
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

  // ---- totals ----
  // Column defs exist and the first column grand total shows.
  bool HasColumnGrandTotal() const;
  // Row grand totals that show; 0 without row defs.
  int VisibleRowGrandTotalCount() const;
  void ShowTotals(TppTotalType aType, bool aVisible);

  // ---- design support ----
  // The pipeline's fields not used by a column or row dimension, each with its field.
  void RefreshAvailableFields();
  void GetAvailableFields(TStrings* aList) const;
  int IndexOfAvailableField(const String& aAlias) const;
  TppColumnDef* AddColumnDefFromField(int aIndex);
  TppRowDef* AddRowDefFromField(int aIndex);
  TppValueDef* AddValueDefFromField(int aIndex);
  // Puts the dimension's field back in pipeline order; its index there, or -1.
  int ReturnFieldToAvailable(TppDimension* aDimension);
  int RemoveColumnDef(int aIndex);
  int RemoveRowDef(int aIndex);
  int RemoveValueDef(int aIndex);
  void DoStructureChanged();
  // Frees every definition and total and resets the engine.
  void ClearDefinitions();

  // ---- settings ----
  bool Modified() const { return modified_; }
  void SetModified(bool value) override;
  bool Draw() const { return draw_; }
  void SetDraw(bool value);
  bool GridLines() const override { return gridLines_; }
  void SetGridLines(bool value);
  TppCrossTabPaginationType Pagination() const { return pagination_; }
  void SetPagination(TppCrossTabPaginationType value);
  const String& Style() const { return style_; }
  // A name no renderer is registered under (by style or class) changes nothing.
  void SetStyle(const String& value);
  bool Calculating() const { return calculating_; }

  // ---- page state ----
  Integer CalcCount() const { return calcCount_; }
  Integer StartColumn() const { return startColumn_; }
  Integer StartRow() const { return startRow_; }

  // ---- events: the handler, then the event id with the same parameters ----
  void DoGetDimensionName(TppDimension* aDimension, String& aName) override;
  void DoGetDimensionCaption(TppDimension* aDimension, String& aCaption) override;
  void DoGetDimensionValue(TppDimension* aDimension, Variant& aValue, bool& aSkip) override;
  void DoBeforeCalc() override;
  void DoAfterCalc() override;
  void DoTraverseRecord(TppDataPipeline* aPipeline, bool& aSkip) override;
  void DoCalcDimensionValue(TppDimension* aDimension, Variant& aValue) override;
  void DoFormatCell(TppElement* aElement, Integer aColumn, Integer aRow) override;
  void DoGetCaptionText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                        const Variant& aValue, String& aText) override;
  void DoGetTotalCaptionText(TppElement* aElement, Integer aColumn, Integer aRow, String& aText) override;
  void DoGetTotalValueText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                           const Variant& aValue, String& aText) override;
  void DoGetValueText(TppElement* aElement, Integer aColumn, Integer aRow, const String& aDisplayFormat,
                      const Variant& aValue, String& aText) override;
  // Shows the text as the report's status.
  void ShowStatus(const String& aText) override;
  // Parameter lists built for subscribers so far: none while nobody listens.
  Integer EventListsBuilt() const { return eventListsBuilt_; }

  TNotifyEvent AfterCalc;
  TNotifyEvent BeforeCalc;
  TppOnCalcDimensionValue OnCalcDimensionValue;
  TppOnFormatCell OnFormatCell;
  TppOnGetDimensionText OnGetCaptionText;
  TppOnGetDimensionName OnGetDimensionName;
  TppOnGetDimensionCaption OnGetDimensionCaption;
  TppOnGetDimensionValue OnGetDimensionValue;
  TppOnGetTotalCaptionText OnGetTotalCaptionText;
  TppOnGetDimensionText OnGetTotalValueText;
  TppOnGetDimensionText OnGetValueText;
  TppOnTraverseRecord OnTraverseRecord;
  TppCrossTabChangeEvent OnControlChange;
  TppCrossTabChangeEvent OnDesignerChange;

  // ---- component overrides ----
  void Generate() override;
  void DrawCommandCreate(TppPage* aPage) override;
  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;
  // Adds the totals a layout lacks for its value definitions.
  void Loaded() override;
  void ReplaceDataField(TppCommunicator* aPipeline, const String& aOldName, const String& aNewName) override;
  String GetCaption() override;
  bool HasColor() override { return false; }
  bool HasFontColor() override { return false; }
  bool IsDataAware() override { return true; }
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // Configure, Draw, Pagination, ParentWidth and, with several styles, Style.
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  // The registered crosstab designer form, modal; nothing when none is registered.
  void Configure();

  static void Publish(TPublisher<TppCrossTab>& p);

 protected:
  void BeforeDestruction() override;
  // The design page's picture names the pipeline: drawn again when it is bound, unbound or found.
  void PipelineChanged() override { InvalidateDesignControl(); }

 private:
  using List = std::vector<TppRelative*>;
  // Frees a column or row def and returns its field to the available ones (RemoveColumnDef,
  // RemoveRowDef): the field's index there, or -1.
  int RemoveDimensionDef(TppDimension* aDefinition);
  static constexpr Integer CrossTabRecordSize = TppStretchable::StretchableRecordSize + 12;

  static int Count(const List& list) { return static_cast<int>(list.size()); }
  template <class T>
  static T* At(const List& list, int index) {
    return index >= 0 && index < Count(list) ? static_cast<T*>(list[static_cast<std::size_t>(index)]) : nullptr;
  }
  List* ListOf(TppRelative* aChild);
  const List* ListOf(TppRelative* aChild) const { return const_cast<TppCrossTab*>(this)->ListOf(aChild); }
  // Reading, writing or loading a stream, assigning or clearing: totals are not made here.
  bool TotalsFrozen() const;
  void AddMissingTotals();
  void CreateSubTotals(TppDimension* aDimension);
  void CreateTotalsForValueDef(TppValueDef* aValueDef);
  void FreeTotalsOfValueDef(TppValueDef* aValueDef);
  void MoveTotalsOfValueDef(int aOldIndex, int aNewIndex);
  void FreeSubTotals(TppDimension* aDimension);
  TppGrandTotal* NewGrandTotal(TppCrossTabChildType aSide);
  template <class T>
  T* AddDimensionFromField(int aIndex);
  void Calculate();
  // A subscriber holds the event id.
  bool EventHeard(Integer aEventID) const;
  // Sends the event with a list built from the event table, pointing at the values in order.
  void SendEvent(Integer aEventID, std::initializer_list<void*> aValues);
  void SendTextEvent(Integer aEventID, TppElement* aElement, Integer aColumn, Integer aRow,
                     const String& aDisplayFormat, const Variant& aValue, String& aText);
  void ConfigureClick(TObject* Sender);
  void PaginationClick(TObject* Sender);
  void StyleClick(TObject* Sender);

  List columnDefs_, rowDefs_, valueDefs_, columnGrandTotals_, rowGrandTotals_;
  std::unique_ptr<TStringList> availableFields_;
  std::unique_ptr<TppCrossTabEngine> engine_;
  std::unique_ptr<TppCustomCrossTabRenderer> renderer_;
  bool assigning_ = false;
  bool clearing_ = false;
  bool calculating_ = false;
  bool modified_ = false;
  bool draw_ = true;
  bool gridLines_ = true;
  TppCrossTabPaginationType pagination_ = ctptDownThenAcross;
  String style_ = ppDefaultCrossTabStyle;
  Integer calcCount_ = 0;
  Integer lastCalculatedCount_ = -1;
  Integer startColumn_ = 0;
  Integer startRow_ = 0;
  Integer eventListsBuilt_ = 0;
};
