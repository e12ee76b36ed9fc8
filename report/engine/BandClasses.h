// The ten band classes: their names, captions, ranks in the report's band list, kind bits,
// published properties and setters, and the hooks by which each changes the layout cycle
// (report/engine/BandGeneration.cpp). `ppBandClassOfKind` maps the band kinds 0-9 to them; how the
// report and its engine use the bands is told at the functions of `report/engine/CustomReport.h`,
// `Engine.h`, `Group.h`, `Outline.h` and `SubReport.h`.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/StringList.h"
#include "report/engine/Band.h"
#include "report/engine/BandLayout.h"

class TppDetailBandEngine;
class TppGroup;

KOVAR_ENUM_TYPE(TppColumnTraversalType, ctTopToBottom, ctLeftToRight)

// The band class of a band kind 0-9 (see ppBandKindNo); null for any other kind.
TClass ppBandClassOfKind(Integer aKind);
// Registers the ten concrete band classes for component streaming.
void RegisterBandClasses();

// A band that lays itself out: the generation cycle of TppBandLayout on the band's own state,
// with the band's events. The kinds below adjust it through the layout hooks.
// Every band runs the layout cycle (`TppBandLayout`) on its own state, and the band kinds change it
// through their hooks in `report/engine/BandGeneration.cpp`: page bands on the first and last page,
// the footer on the bottom margin, the column footer at the column bottom, title and summary on
// pages of their own, the page style behind the other bands.
class TppCustomBand : public TppBand, public TppBandLayout {
  KOVAR_CLASS(TppCustomBand, TppBand)
  using OwnerType = TComponent;

  explicit TppCustomBand(TComponent* AOwner);
  void Generate() override { GenerateCycles(); }
  void InitForGeneration() override;
  bool OutOfSpace() override { return TppBandLayout::OutOfSpace(); }
  Integer SpaceUsed() override { return TppBandLayout::SpaceUsed(); }
  TppBandLayout* GetLayout() override { return this; }
  bool CommitsPendingRecord() override { return false; }
  // The offset and position in the report's units.
  Single GetBottomOffset() const;
  void SetBottomOffset(Single value);
  Single GetPrintPosition() const;
  void SetPrintPosition(Single value);

  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;

 protected:
  TppBand* LayoutBand() const override { return const_cast<TppCustomBand*>(this); }
  void FireBeforePrint() override { DoBeforePrint(); }
  void FireAfterPrint() override { DoAfterPrint(); }
  void FireBeforeGenerate() override { DoBeforeGenerate(); }
  void FireAfterGenerate() override { DoAfterGenerate(); }
  // The page-state record: the layout's resume state, then what a kind adds behind it.
  virtual Integer ExtraStateSize() const { return 0; }
  virtual void PackExtraState(Byte* aRecord) const { (void)aRecord; }
  virtual void UnpackExtraState(const Byte* aRecord) { (void)aRecord; }
  // Called by kinds whose record grows.
  void UpdateStateSize() { SetCacheRecordSize(LayoutRecordSize + ExtraStateSize()); }
};

// The bands the report holds directly: a fixed user name and a caption from the messages.
class TppBasicBand : public TppCustomBand {
  KOVAR_CLASS(TppBasicBand, TppCustomBand)
  using OwnerType = TComponent;

  explicit TppBasicBand(TComponent* AOwner) : TppCustomBand(AOwner) {}
  String GetDescription() override;
  void GetUserName(String& aName) const override;

 protected:
  virtual String FixedUserName() const { return String(); }
};

class TppPageBand : public TppBasicBand {
  KOVAR_CLASS(TppPageBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppPageBand(TComponent* AOwner) : TppBasicBand(AOwner) {}
  bool IsColumnBand() override { return false; }
  bool PrintOnFirstPage() const { return printOnFirstPage_; }
  void SetPrintOnFirstPage(bool value);
  bool PrintOnLastPage() const { return printOnLastPage_; }
  void SetPrintOnLastPage(bool value);

 protected:
  // Suppressed on the first or last page when it is not to print there.
  void PrepareGeneration() override;

 private:
  bool printOnFirstPage_ = true;
  bool printOnLastPage_ = true;
};

class TppHeaderBand : public TppPageBand {
  KOVAR_CLASS(TppHeaderBand, TppPageBand)
  using OwnerType = TComponent;

  explicit TppHeaderBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 4; }
  TppBandType GetBandType() const override { return btHeader; }
  bool CommitsPendingRecord() override { return true; }
  static void Publish(TPublisher<TppHeaderBand>& p);

 protected:
  String FixedUserName() const override { return "Header"; }
};

class TppFooterBand : public TppPageBand {
  KOVAR_CLASS(TppFooterBand, TppPageBand)
  using OwnerType = TComponent;

  explicit TppFooterBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 8; }
  TppBandType GetBandType() const override { return btFooter; }
  // Always static: it sits on the bottom margin.
  void SetPrintHeight(TppPrintHeightType value) override { (void)value; }
  static void Publish(TPublisher<TppFooterBand>& p);

 protected:
  void ComputeSpace() override;
  String FixedUserName() const override { return "Footer"; }
};

class TppReportBand : public TppBasicBand {
  KOVAR_CLASS(TppReportBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppReportBand(TComponent* AOwner) : TppBasicBand(AOwner) { UpdateStateSize(); }
  bool IsColumnBand() override { return false; }
  bool NewPage() const { return newPage_; }
  void SetNewPage(bool value);
  bool NewPageDone() const { return newPageDone_; }
  void SetNewPageDone(bool value) { newPageDone_ = value; }
  void InitForGeneration() override;

 protected:
  Integer ExtraStateSize() const override { return 1; }
  void PackExtraState(Byte* aRecord) const override { aRecord[0] = newPageDone_; }
  void UnpackExtraState(const Byte* aRecord) override { newPageDone_ = aRecord[0] != 0; }

 private:
  bool newPage_ = false;
  bool newPageDone_ = false;
};

class TppTitleBand : public TppReportBand {
  KOVAR_CLASS(TppTitleBand, TppReportBand)
  using OwnerType = TComponent;

  explicit TppTitleBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 1; }
  TppBandType GetBandType() const override { return btTitle; }
  bool CommitsPendingRecord() override { return true; }
  static void Publish(TPublisher<TppTitleBand>& p);

 protected:
  void PrepareGeneration() override;
  // With NewPage the title stands alone on the first page.
  void EndGenerate() override;
  String FixedUserName() const override { return "Title"; }
};

class TppSummaryBand : public TppReportBand {
  KOVAR_CLASS(TppSummaryBand, TppReportBand)
  using OwnerType = TComponent;

  explicit TppSummaryBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 2; }
  TppBandType GetBandType() const override { return btSummary; }
  static void Publish(TPublisher<TppSummaryBand>& p);
  void CompleteColumns() override;

 protected:
  void PrepareGeneration() override;
  void ComputeSpace() override;
  String FixedUserName() const override { return "Summary"; }
};

class TppColumnHeaderBand : public TppBasicBand {
  KOVAR_CLASS(TppColumnHeaderBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppColumnHeaderBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 16; }
  TppBandType GetBandType() const override { return btColumnHeader; }
  bool CommitsPendingRecord() override { return true; }
  static void Publish(TPublisher<TppColumnHeaderBand>& p);

 protected:
  String FixedUserName() const override { return "ColumnHeader"; }
};

class TppColumnFooterBand : public TppBasicBand {
  KOVAR_CLASS(TppColumnFooterBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppColumnFooterBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 32; }
  TppBandType GetBandType() const override { return btColumnFooter; }
  void SetPrintHeight(TppPrintHeightType value) override { (void)value; }
  static void Publish(TPublisher<TppColumnFooterBand>& p);

 protected:
  // At the bottom of the column, above the footer.
  void ComputeSpace() override;
  void GenerationFinished() override;
  String FixedUserName() const override { return "ColumnFooter"; }
};

// Hands generation and its whole state to a band engine it creates at every run
// (`report/engine/BandEngine.h`, `report/engine/DetailBandEngine.h`): the same cycle, repeated per
// record, top to bottom with the page machine moving from column to column
// (`report/engine/EngineColumns.cpp`), or left to right with the engine placing each column's
// header and footer band itself, skipping a missing one.
class TppDetailBand : public TppBasicBand {
  KOVAR_CLASS(TppDetailBand, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppDetailBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 256; }
  TppBandType GetBandType() const override { return btDetail; }
  bool IsDataBand() override { return true; }
  Integer GetDefaultRepeatMode() override { return 2; }
  Integer BandsPerRecord() const { return bandsPerRecord_; }
  // Below 1 gives 1.
  void SetBandsPerRecord(Integer value);
  TppColumnTraversalType ColumnTraversal() const { return columnTraversal_; }
  // Left to right makes a dynamic band static.
  void SetColumnTraversal(TppColumnTraversalType value);
  // Refuses phDynamic while the traversal is left to right.
  void SetPrintHeight(TppPrintHeightType value) override;
  static void Publish(TPublisher<TppDetailBand>& p);

  // Generation, its layout state and its page-state record belong to the band engine,
  // created anew at every start of a run; none before the first.
  TppDetailBandEngine* BandEngine() const { return engine_.get(); }
  void InitForGeneration() override;
  void Generate() override;
  bool OutOfSpace() override;
  Integer SpaceUsed() override;
  TppBandLayout* GetLayout() override;
  void CompleteColumns() override;
  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  ~TppDetailBand() override;

 protected:
  String FixedUserName() const override { return "Detail"; }
  void BeforeDestruction() override;

 private:
  std::unique_ptr<TppDetailBandEngine> engine_;
  Integer bandsPerRecord_ = 1;
  TppColumnTraversalType columnTraversal_ = ctTopToBottom;
};

class TppPageStyle : public TppBasicBand {
  KOVAR_CLASS(TppPageStyle, TppBasicBand)
  using OwnerType = TComponent;

  explicit TppPageStyle(TComponent* AOwner);
  ~TppPageStyle() override;
  // 10, and 0 while the report generates a page (the background goes first).
  String GetRank() override;
  Integer GetKindFlags() override { return 4; }
  TppBandType GetBandType() const override { return btPageStyle; }
  bool IsColumnBand() override { return false; }
  bool IsDataBand() override { return true; }
  bool CommitsPendingRecord() override { return true; }
  TppCommunicator* GetDataPipeline() const override { return nullptr; }

  Integer EndPage() const { return endPage_; }
  void SetEndPage(Integer value);
  // Created on first use; page numbers as "%8d".
  TStrings* PageList();
  void SetPageList(TStrings* value);
  TppPageSettingType PageSetting() const { return pageSetting_; }
  void SetPageSetting(TppPageSettingType value);
  Integer SinglePage() const { return singlePage_; }
  void SetSinglePage(Integer value);
  Integer StartPage() const { return startPage_; }
  void SetStartPage(Integer value);
  const String& ValidPages() const { return validPages_; }
  // Rebuilds the page list and selects psPageList.
  void SetValidPages(const String& value);
  // Whether the page style shows on the main report's absolute page P; psPageRange takes
  // StartPage .. EndPage inclusive, EndPage 0 meaning no end.
  bool IsPageVisible(Integer aPageNo, bool aPageCountKnown = false, Integer aPageCount = 0);
  static void Publish(TPublisher<TppPageStyle>& p);

  // The band's menu adds "Page Setting...", which opens the replaceable page setting dialog.
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  // Shows the dialog with the band's setting; OK takes the choice back. Nothing when no dialog
  // is registered.
  void EditPageSetting();
  void PageSettingClick(TObject* Sender);

 protected:
  void StartCycle() override;
  // A background from the top margin; the bands that follow start where they would without it.
  void ComputeSpace() override;
  void EndCycle() override;
  String FixedUserName() const override { return "PageStyle"; }

 private:
  bool Generating() const;

  Integer endPage_ = 0;
  std::unique_ptr<TStringList> pageList_;
  TppPageSettingType pageSetting_ = psAll;
  Integer singlePage_ = 0;
  Integer startPage_ = 0;
  String validPages_;
  Integer savedLeft_ = 0, savedTop_ = 0, savedRight_ = 0;
  bool designVisible_ = true;
};

// The bands of a group: their group, and whether its break made them due.
// The group bands' hooks (`report/engine/BandGeneration.cpp`) decide reprints at the top of pages
// and columns, page and column breaks asked by `NewPage`, `NewColumn` and the thresholds (one page
// break per cascade), and close a run (`TppGroup::EndRun`).
class TppGroupBand : public TppCustomBand {
  KOVAR_CLASS(TppGroupBand, TppCustomBand)
  using OwnerType = TComponent;

  explicit TppGroupBand(TComponent* AOwner);
  TppGroup* Group() const { return group_; }
  virtual void SetGroup(TppGroup* aGroup);
  Integer GetGroupNo() const override;
  String GetDescription() override;
  void UpdateCaption();
  bool Generation() const { return generation_; }
  void SetGeneration(bool value) { generation_ = value; }
  bool SaveGeneration() const { return saveGeneration_; }
  void SetSaveGeneration(bool value) { saveGeneration_ = value; }
  void InitForGeneration() override;
  TComponent* GetParentComponent() const override;
  // Only a group is accepted.
  void SetParentComponent(TComponent* Value) override;

 protected:
  Integer ExtraStateSize() const override { return 1; }
  void PackExtraState(Byte* aRecord) const override { aRecord[0] = generation_; }
  void UnpackExtraState(const Byte* aRecord) override { generation_ = aRecord[0] != 0; }
  void BeforeDestruction() override;
  virtual Integer KindCaption() const = 0;
  // Whether the band holds its group's header (else its footer).
  virtual bool IsHeader() const = 0;
  TppGroup* group_ = nullptr;

 private:
  bool generation_ = false;
  bool saveGeneration_ = false;
};

class TppGroupHeaderBand : public TppGroupBand {
  KOVAR_CLASS(TppGroupHeaderBand, TppGroupBand)
  using OwnerType = TComponent;

  explicit TppGroupHeaderBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override;
  TppBandType GetBandType() const override { return btGroupHeader; }
  bool AlreadyPageBreak() const { return alreadyPageBreak_; }
  void SetAlreadyPageBreak(bool value) { alreadyPageBreak_ = value; }
  bool AlreadyColumnBreak() const { return alreadyColumnBreak_; }
  void SetAlreadyColumnBreak(bool value) { alreadyColumnBreak_ = value; }
  // Due at the start of a run: no page break before the first header of a report.
  void InitForGeneration() override;
  static void Publish(TPublisher<TppGroupHeaderBand>& p);

 protected:
  Integer KindCaption() const override { return 192; }
  bool IsHeader() const override { return true; }
  // Prints on a break, and again at the top of pages and columns of a continuing run;
  // before a run it may break the page or column.
  void PrepareGeneration() override;
  void StartCycle() override;
  void GenerationStarting() override;
  void EndCycle() override;
  Integer ExtraStateSize() const override { return 3; }
  void PackExtraState(Byte* aRecord) const override;
  void UnpackExtraState(const Byte* aRecord) override;

 private:
  bool alreadyPageBreak_ = false;
  bool alreadyColumnBreak_ = false;
};

class TppGroupFooterBand : public TppGroupBand {
  KOVAR_CLASS(TppGroupFooterBand, TppGroupBand)
  using OwnerType = TComponent;

  explicit TppGroupFooterBand(TComponent* AOwner);
  String GetRank() override;
  Integer GetKindFlags() override { return 128; }
  TppBandType GetBandType() const override { return btGroupFooter; }
  static void Publish(TPublisher<TppGroupFooterBand>& p);

 protected:
  Integer KindCaption() const override { return 191; }
  bool IsHeader() const override { return false; }
  // Prints after a run, and every footer at the end of the data.
  void PrepareGeneration() override;
  void GenerationStarting() override;
  void EndCycle() override;
};
