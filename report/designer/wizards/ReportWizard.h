// TppReportWizard builds a whole report layout from a few choices: the pipeline, the fields and
// their order, up to three group fields, a layout, the orientation, a style and whether field
// widths shrink to fit the page. Generate turns the choices into bands, groups, labels, data
// components, the date and page number, lines and shapes in the report the host supplies;
// every length it works with is in screen pixels.
#pragma once

#include <map>
#include <memory>

#include "report/designer/wizards/ReportLayout.h"
#include "report/designer/wizards/ReportStyle.h"
#include "report/designer/wizards/Wizard.h"

class TppBand;
class TppComponent;
class TppField;
class TppGroup;
class TppLabel;
class TppReportWizardDialog;
class TListBox;

class TppReportWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TppReportWizard, TppCustomReportWizard)

  explicit TppReportWizard(TComponent* AOwner);
  ~TppReportWizard() override;

  static String GetDescription(TClass);
  static std::unique_ptr<TBitmap> GetGlyph(TClass);

  // Shows the dialog; when the user finishes it, asks the host for the report and generates
  // it. True when the dialog was finished.
  // True only when the host supplied a report and it was generated. The form,
  // `TppReportWizardDialog` (`ReportWizardDialog.h`), is built in code and exists only while this
  // runs; its control events call the wizard's operations, and the pictures it shows are drawn in
  // code (`report/designer/pictures/PageCornerBitmap.h`,
  // `report/designer/pictures/AutoLayoutBitmap.h`).
  bool Execute() override;
  TppCustomReport* GetReport() override { return Report; }
  String GetReportText() override { return ReportText; }
  // Reloads AllFields from OnGetFields and forgets the chosen fields and groups.
  void SetDataName(const String& aName) override;

  // Fills Report from the choices, between BeginUpdate and EndUpdate; the layout is marked
  // modified whatever happens.
  void Generate();

  // ---- the dialog's operations (it exists only while Execute runs) ----
  TppReportWizardDialog* Dialog() const { return dialog_.get(); }
  Integer PageIndex() const;
  void FinishClick();
  // To the next or previous page, skipping the layout page that does not apply.
  void GoPage(Integer aDelta);
  void SelectLayout(TppReportLayoutType aLayout);
  void SelectOrientation(Integer aOrientation);
  void SelectStyle(TppReportStyleType aStyle);
  // Between the available and the selected fields: all entries or the selected ones.
  void MoveFields(TListBox* aSource, TListBox* aTarget, bool aAll);
  void MoveGroups(TListBox* aSource, TListBox* aTarget);
  // The current entry of the selected fields or of the groups one place up (-1) or down (+1).
  void MoveField(Integer aDelta);
  void MoveGroup(Integer aDelta);

  // Choosing, as the dialog does: a field joins the end of its list, or leaves it.
  void SelectField(TppField* aField);
  void DeselectField(TppField* aField);
  // Groups nest in list order; at most three are kept.
  void SelectGroup(TppField* aField);
  void DeselectGroup(TppField* aField);
  // The field's positions in the two lists, -1 when it is in neither.
  // What the wizard keeps per field during a run (component, label, column width) stays in the
  // wizard, and the positions are the fields' places in `GroupFields` and `SelectedFields`, so
  // choosing never writes into the pipeline's fields and groups nest in the order shown.
  Integer SelectOrder(TppField* aField) const;
  Integer GroupOrder(TppField* aField) const;

  bool AdjustFieldWidths = true;
  // Text = field alias, object = the pipeline's field; the wizard owns neither.
  TStringList AllFields;
  TStringList GroupFields;
  TStringList SelectedFields;
  TStringList DataNames;
  TppReportLayoutType LayoutType = rlTabular;
  // 0 portrait, 1 landscape.
  Byte Orientation = 0;
  // The report being filled, from OnCreateReport; not owned.
  TppCustomReport* Report = nullptr;
  String ReportText;
  TppReportStyleType StyleType = rsCorporate;

 private:
  // What a run keeps with each field it handles. Kept here rather than in the pipeline's
  // fields, so that choosing changes nothing of the pipeline.
  struct TFieldWork {
    Integer columnWidth = 0;
    TppGroup* group = nullptr;
    TppComponent* component = nullptr;
    TppLabel* label = nullptr;
  };

  bool IsGroupField(TppField* aField) const { return GroupOrder(aField) >= 0; }
  TFieldWork& Work(TppField* aField) { return work_[aField]; }

  void PrepareBands();
  void CreateGroups();
  // A style object (`ReportStyle.h`, one table row per style) and a layout object
  // (`ReportLayout.h`, one table row per layout; its band layout lives in the namespace
  // `ppWizardLayout`, since the engine has a `TppBandLayout` of its own) are made by name for one
  // generation and freed after it.
  void CreateStyleAndLayout();
  void CreateTitle();
  void CreateDateAndPageNumber();
  void CreateFieldComponents();
  // The header and detail orders are sorted as numbers with a stable sort (keys are list positions,
  // so they never tie and are never negative), and the boxes of the Block layout by top, then left,
  // as number pairs. The fields overflow the detail band when their total width (gaps included)
  // plus the gaps counted once more passes the band: so a row that only just fits widens every
  // label to its column without shrinking anything, and a shrink takes w / Total × (excess + 15) +
  // 0.5 from each column, rounded half to even, never below 5.
  void PlaceFields();
  void DecorateBands();
  void DecorateBand(TppBand* aBand, Byte aKind);
  void BoxComponents(TppBand* aBand);
  void StyleBands();
  TppLabel* CreateWizardLabel(TppBand* aBand, const String& aCaption);
  TFont* BandFont(TppBand* aBand) const;
  TppBand* DetailBand() const;

  void PrepareDialog();
  void RefreshFieldLists();
  void RebuildGroupLists();
  void UpdateButtons();
  void DrawGroupsPicture();
  void DialogCloseQuery(TObject* Sender, bool& CanClose);
  bool HasGroups() const { return GroupFields.Count() > 0; }

  std::map<TppField*, TFieldWork> work_;
  std::unique_ptr<TppReportWizardDialog> dialog_;
  std::unique_ptr<TppReportStyle> style_;
  std::unique_ptr<TppReportLayout> layout_;
};

// At program start: the report wizard and the blank report wizard in their slots, the style
// and layout classes by name and the plain layout factory. At program end, the reverse.
// Fills the registry with the report wizard and the blank report wizard, the six style and eight
// layout classes by name, and the plain `TppLayoutFactory` (`LayoutFactory.h`); the library's
// start-up also registers their 32 x 32 pictures (`WizardGlyphs.h`).
void RegisterReportWizards();
void UnregisterReportWizards();
