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
  void CreateStyleAndLayout();
  void CreateTitle();
  void CreateDateAndPageNumber();
  void CreateFieldComponents();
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
void RegisterReportWizards();
void UnregisterReportWizards();
