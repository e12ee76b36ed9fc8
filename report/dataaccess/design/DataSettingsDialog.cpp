/*
 * Lets the user edit a TppDataSettings through combos and check boxes, and writes the result back
 * on OK. SetDataSettings stores the reference and calls ShowSettings, which fills the lists and
 * then selects the stored values. Selection runs as a cascade: a session type selects a database
 * name, a name selects a database type, and a type selects the default SQL type, collation and
 * case. Later steps therefore overwrite earlier ones, and stored values must be applied after the
 * cascade has run. The change handlers enter the same cascade, and selecting_ keeps them out while
 * the code itself sets a combo.
 */
#include "report/dataaccess/design/DataSettingsDialog.h"

#include <algorithm>

#include "platform/components/TypInfo.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Shapes.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/Session.h"
#include "report/dataaccess/design/DataViewClassRegistry.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// "ADS", "InterBase" ... "Other": the type's name without its "dt".
String DatabaseTypeName(int aOrdinal) {
  return GetEnumName(TypeInfo<TppDatabaseType>(), aOrdinal).substr(2);
}

// The lists are sorted, so an entry's meaning is read from its text.
int DatabaseTypeOrdinal(const String& aText) {
  // Walks the ordinals from dtADS to dtOther inclusive and compares the names DatabaseTypeName
  // builds, the same ones that fill the list. Text that matches none, such as the empty string of
  // an empty selection, gives -1, and each caller decides what that means.
  for (int ordinal = dtADS; ordinal <= dtOther; ++ordinal)
    if (DatabaseTypeName(ordinal) == aText) return ordinal;
  return -1;
}

// Indexed by the ordinal of TppCollationType, so the order here must follow the enum.
// SelectCollationType has the length 2 written into its range check, and the handlers compare with
// entries 0 and 1 directly.
constexpr const char* kCollationNames[] = {"ANSI", "ASCII"};

// Every list is sorted, so a position in it follows the text and not the order of adding. The
// default style allows only a choice from the list; the database name asks for csDropDown so that
// a name can be typed.
TComboBox* PlaceList(TWinControl* aForm, Integer aLeft, Integer aTop, TComboBoxStyle aStyle = csDropDownList) {
  auto* combo = ppPlaceControl<TComboBox>(aForm, aForm, aLeft, aTop, 145, 21);
  combo->SetStyle(aStyle);
  combo->SetSorted(true);
  return combo;
}

TLabel* PlaceLabel(TWinControl* aForm, Integer aLeft, Integer aTop, Integer aWidth = 95) {
  return ppPlaceControl<TLabel>(aForm, aForm, aLeft, aTop, aWidth, 13);
}

// The check boxes carry their text in separate labels, so a click on a label has to flip the box
// from here. A disabled box keeps its state.
void Toggle(TCheckBox* aBox) {
  if (aBox->Enabled()) aBox->SetChecked(!aBox->Checked());
}

// Returns the chosen entry, not the text in the edit part: with no entry selected the result is
// empty, even if something has been typed.
String SelectedText(TComboBox* aCombo) {
  return aCombo->ItemIndex() >= 0 ? aCombo->Items()->Strings(aCombo->ItemIndex()) : String();
}

}  // namespace

TdaDataSettingsDialog::TdaDataSettingsDialog(TComponent* aOwner) : TppCustomDataSettingsDialog(aOwner) {
  SetColor(clBtnFace);
  SetBorderStyle(bsDialog);
  bvlConnection = ppPlaceControl<TBevel>(this, this, 8, 10, 266, 138);
  bvlDataAccess = ppPlaceControl<TBevel>(this, this, 8, 160, 266, 58);
  bvlDictionary = ppPlaceControl<TBevel>(this, this, 8, 228, 266, 42);
  lblDataConnection = PlaceLabel(this, 11, 3);
  // The label covers 3 to 16 vertically and the bevel's top edge is at 10, so the edge passes
  // behind the caption. An opaque label hides that stretch of it.
  lblDataConnection->SetTransparent(false);
  lblSessionType = PlaceLabel(this, 14, 25);
  cbxSessionType = PlaceList(this, 112, 21);
  cbxSessionType->OnChange = TNotifyEvent(this, &TdaDataSettingsDialog::cbxSessionTypeChange);
  lblDatabaseName = PlaceLabel(this, 14, 52);
  cbxDatabaseName = PlaceList(this, 112, 49, csDropDown);
  cbxDatabaseName->OnChange = TNotifyEvent(this, &TdaDataSettingsDialog::cbxDatabaseNameChange);
  lblDatabaseType = PlaceLabel(this, 14, 80);
  cbxDatabaseType = PlaceList(this, 112, 77);
  cbxDatabaseType->OnChange = TNotifyEvent(this, &TdaDataSettingsDialog::cbxDatabaseTypeChange);
  lblCollationType = PlaceLabel(this, 14, 111);
  cbxCollationType = PlaceList(this, 112, 106);
  cbxCollationType->OnChange = TNotifyEvent(this, &TdaDataSettingsDialog::cbxCollationTypeChange);
  ckbCaseSensitive = ppPlaceControl<TCheckBox>(this, this, 112, 133, 17, 17);
  lblCaseSensitive = PlaceLabel(this, 132, 135, 120);
  lblCaseSensitive->OnClick = TNotifyEvent(this, &TdaDataSettingsDialog::lblCaseSensitiveClick);
  lblDataAccess = PlaceLabel(this, 11, 153);
  lblSQLType = PlaceLabel(this, 15, 175);
  cbxSQLType = PlaceList(this, 112, 171);
  ckbEditSQLAsText = ppPlaceControl<TCheckBox>(this, this, 112, 199, 17, 17);
  lblEditSQLAsText = PlaceLabel(this, 132, 201, 140);
  lblEditSQLAsText->OnClick = TNotifyEvent(this, &TdaDataSettingsDialog::lblEditSQLAsTextClick);
  ckbDataDictionary = ppPlaceControl<TCheckBox>(this, this, 13, 219, 17, 17);
  ckbDataDictionary->OnClick = TNotifyEvent(this, &TdaDataSettingsDialog::ckbDataDictionaryClick);
  lblUseDataDictionary = PlaceLabel(this, 31, 221);
  // Opaque for the same reason as lblDataConnection: the label spans 221 to 234 and the dictionary
  // bevel starts at 228.
  lblUseDataDictionary->SetTransparent(false);
  lblUseDataDictionary->OnClick = TNotifyEvent(this, &TdaDataSettingsDialog::lblUseDataDictionaryClick);
  cbxDataDictionary = PlaceList(this, 112, 237);
  btnOK = ppPlaceControl<TButton>(this, this, 121, 282, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  // The modal result closes the dialog, while this handler does the storing. Cancel has no handler
  // of its own.
  btnOK->OnClick = TNotifyEvent(this, &TdaDataSettingsDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 201, 282, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  SetClientWidth(282);
  SetClientHeight(313);
  // Must stay after the placing of the controls, because it sets captions through the label and
  // button pointers.
  LanguageChanged();
}

TdaDataSettingsDialog::~TdaDataSettingsDialog() = default;

void TdaDataSettingsDialog::LanguageChanged() {
  SetCaption(ppLoadStr(748));
  lblSessionType->SetCaption(ppLoadStr(825));
  lblDataConnection->SetCaption(ppLoadStr(744));
  lblDatabaseName->SetCaption(ppLoadStr(747));
  lblDataAccess->SetCaption(ppLoadStr(743));
  lblSQLType->SetCaption(ppLoadStr(831));
  lblUseDataDictionary->SetCaption(ppLoadStr(745));
  lblEditSQLAsText->SetCaption(ppLoadStr(720));
  lblDatabaseType->SetCaption(ppLoadStr(843));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  // These two captions are literals, so a change of language leaves them as they are.
  lblCaseSensitive->SetCaption("Case Sensitive");
  lblCollationType->SetCaption("Collation Types");
}

// A null reference is accepted: ShowSettings then returns at once and btnOKClick writes nothing.
void TdaDataSettingsDialog::SetDataSettings(TppDataSettings* aSettings) {
  dataSettings_ = aSettings;
  ShowSettings();
}

void TdaDataSettingsDialog::ShowSettings() {
  if (!dataSettings_) return;
  // Refilling the lists may fire change handlers, which would start the cascade on half-filled
  // lists.
  selecting_ = true;
  GetSessionTypeNames(cbxSessionType->Items());
  cbxSQLType->Items()->Clear();
  for (const char* name : {"Local SQL", "SQL1", "SQL2"}) cbxSQLType->Items()->Add(name);
  cbxCollationType->Items()->Clear();
  for (const char* name : kCollationNames) cbxCollationType->Items()->Add(name);
  selecting_ = false;

  // Creates the session and refills the types and names, so it has to come before the name and
  // type are selected.
  SelectSessionType(dataSettings_->SessionType());
  // A name the session accepts without listing it (a folder, an alias of another machine)
  // stays what the settings hold.
  const String databaseName = dataSettings_->DatabaseName();
  if (session_ && !databaseName.empty() && cbxDatabaseName->Items()->IndexOf(databaseName) < 0)
    cbxDatabaseName->Items()->Add(databaseName);
  SelectDatabaseName(databaseName);
  // SelectDatabaseName has just selected the type the session reports for the name. The stored
  // type replaces it, and the collation call below then replaces the default collation that this
  // call sets.
  SelectDatabaseType(dataSettings_->DatabaseType());
  SelectCollationType(dataSettings_->CollationType());

  // From here the stored case rule and SQL type overwrite the defaults left by SelectDatabaseType.
  // Moved above that call, they would be lost.
  selecting_ = true;
  ckbCaseSensitive->SetChecked(dataSettings_->IsCaseSensitive());
  // The ordinal can serve as the index because the three names sort in enum order: 0 is "Local
  // SQL", 1 is "SQL1" and 2 is "SQL2". A new name must keep that order.
  cbxSQLType->SetItemIndex(static_cast<Integer>(dataSettings_->SQLType()));
  ckbEditSQLAsText->SetChecked(dataSettings_->AllowEditSQL());

  cbxDataDictionary->Items()->Clear();
  // With no data module, or one that is not a communicator, the list stays empty and the
  // dictionary controls are switched off below.
  if (auto* module = dynamic_cast<TppCommunicator*>(DataModule)) {
    TppCommunicatorPickList dictionaries(module, TppDataDictionary::StaticClass());
    cbxDataDictionary->Items()->Assign(&dictionaries);
  }
  const bool any = cbxDataDictionary->Items()->Count() > 0;
  if (any) {
    // Falls back to the first entry both when no dictionary is stored and when the stored one is
    // not in the list (IndexOfObject gives -1).
    const int at = dataSettings_->DataDictionary()
                       ? cbxDataDictionary->Items()->IndexOfObject(dataSettings_->DataDictionary())
                       : 0;
    cbxDataDictionary->SetItemIndex(at >= 0 ? at : 0);
  }
  ckbDataDictionary->SetEnabled(any);
  lblUseDataDictionary->SetEnabled(any);
  // An empty list unchecks the box even if the settings ask for a dictionary, so OK then stores
  // false and a null dictionary.
  ckbDataDictionary->SetChecked(any && dataSettings_->UseDataDictionary());
  selecting_ = false;
  UpdateDictionaryList();
}

void TdaDataSettingsDialog::SelectSessionType(const String& aName) {
  // The same session type again keeps the present session and its lists, so the name and type are
  // not reset either.
  if (session_ && SameText(session_->ClassName(), aName)) return;
  session_.reset();
  TComponent* root = DataModule ? DataModule->Owner() : nullptr;
  if (TClass sessionClass = GetSessionClass(aName); sessionClass && sessionClass->CanCreate()) {
    // Held as a plain TObject first, so an instance that turns out not to be a TdaSession is freed
    // here and session_ stays null.
    std::unique_ptr<TObject> object(sessionClass->NewInstance(nullptr));
    if (auto* session = dynamic_cast<TdaSession*>(object.get())) {
      // Ownership moves to session_; without the release both pointers would delete the object.
      object.release();
      session_.reset(session);
      session_->SetRootComponent(root);
    }
  }
  selecting_ = true;
  cbxDatabaseType->Items()->Clear();
  if (session_) {
    const TppDatabaseTypes types = session_->GetValidDatabaseTypes();
    // The session answers with a set of bits, one per type, so only the types it supports are
    // offered.
    for (int ordinal = dtADS; ordinal <= dtOther; ++ordinal)
      if (types & ppDatabaseTypeBit(static_cast<TppDatabaseType>(ordinal)))
        cbxDatabaseType->Items()->Add(DatabaseTypeName(ordinal));
    TStringList names;
    GetSessionDatabaseNames(session_->ClassType(), names, root);
    cbxDatabaseName->Items()->Assign(&names);
  }
  cbxSessionType->SetItemIndex(cbxSessionType->Items()->IndexOf(aName));
  selecting_ = false;
  // The old name belongs to the previous session type. The empty name clears it and carries the
  // cascade on to the type and its defaults.
  SelectDatabaseName(String());
}

void TdaDataSettingsDialog::SelectDatabaseName(const String& aName) {
  selecting_ = true;
  // Empties the edit part first, so that typed text matching no entry does not remain beside an
  // index of -1.
  cbxDatabaseName->SetText(String());
  cbxDatabaseName->SetItemIndex(aName.empty() ? -1 : cbxDatabaseName->Items()->IndexOf(aName));
  selecting_ = false;
  // The session is asked about the name as given, even when the list does not contain it. Without
  // a session the type is dtOther.
  SelectDatabaseType(session_ ? session_->GetDatabaseType(aName) : dtOther);
}

void TdaDataSettingsDialog::SelectDatabaseType(TppDatabaseType aType) {
  selecting_ = true;
  // A type the session does not offer is not in the list, so the index becomes -1 and nothing is
  // selected.
  cbxDatabaseType->SetItemIndex(cbxDatabaseType->Items()->IndexOf(DatabaseTypeName(aType)));
  if (session_) {
    cbxSQLType->SetItemIndex(static_cast<Integer>(session_->GetDefaultSQLType(aType)));
    // The ordinal works as an index here because "ANSI" sorts before "ASCII", the order of
    // kCollationNames.
    cbxCollationType->SetItemIndex(static_cast<Integer>(session_->GetDefaultCollationType(aType)));
    ckbCaseSensitive->SetChecked(session_->GetDefaultIsCaseSensitive(aType));
  }
  selecting_ = false;
}

void TdaDataSettingsDialog::SelectCollationType(TppCollationType aType) {
  selecting_ = true;
  const int ordinal = static_cast<int>(aType);
  // An ordinal outside 0 and 1 must not index the names; it leaves the list without a selection,
  // which btnOKClick stores as ctANSI.
  const bool known = ordinal >= 0 && ordinal < 2;
  cbxCollationType->SetItemIndex(known ? cbxCollationType->Items()->IndexOf(kCollationNames[ordinal]) : -1);
  selecting_ = false;
}

void TdaDataSettingsDialog::cbxSessionTypeChange(TObject*) {
  if (!selecting_) SelectSessionType(cbxSessionType->Text());
}

void TdaDataSettingsDialog::cbxDatabaseNameChange(TObject*) {
  if (!selecting_) SelectDatabaseName(cbxDatabaseName->Text());
}

void TdaDataSettingsDialog::cbxDatabaseTypeChange(TObject*) {
  if (selecting_) return;
  const int ordinal = DatabaseTypeOrdinal(SelectedText(cbxDatabaseType));
  if (ordinal >= 0) SelectDatabaseType(static_cast<TppDatabaseType>(ordinal));
}

void TdaDataSettingsDialog::cbxCollationTypeChange(TObject*) {
  if (selecting_) return;
  const String text = SelectedText(cbxCollationType);
  if (!text.empty()) SelectCollationType(text == kCollationNames[0] ? ctANSI : ctASCII);
}

void TdaDataSettingsDialog::UpdateDictionaryList() { cbxDataDictionary->SetEnabled(ckbDataDictionary->Checked()); }

void TdaDataSettingsDialog::ckbDataDictionaryClick(TObject*) { UpdateDictionaryList(); }
void TdaDataSettingsDialog::lblCaseSensitiveClick(TObject*) { Toggle(ckbCaseSensitive); }
void TdaDataSettingsDialog::lblEditSQLAsTextClick(TObject*) { Toggle(ckbEditSQLAsText); }
void TdaDataSettingsDialog::lblUseDataDictionaryClick(TObject*) {
  Toggle(ckbDataDictionary);
  // Called directly, so the list follows the box whether or not SetChecked fires the click
  // handler. A second call does no harm.
  UpdateDictionaryList();
}

void TdaDataSettingsDialog::btnOKClick(TObject*) {
  if (!dataSettings_) return;
  dataSettings_->SetAllowEditSQL(ckbEditSQLAsText->Checked());
  dataSettings_->SetSessionType(SelectedText(cbxSessionType));
  dataSettings_->SetDatabaseName(SelectedText(cbxDatabaseName));
  const int type = DatabaseTypeOrdinal(SelectedText(cbxDatabaseType));
  // No selected type is stored as dtOther.
  dataSettings_->SetDatabaseType(type >= 0 ? static_cast<TppDatabaseType>(type) : dtOther);
  dataSettings_->SetCollationType(SelectedText(cbxCollationType) == kCollationNames[1] ? ctASCII : ctANSI);
  dataSettings_->SetIsCaseSensitive(ckbCaseSensitive->Checked());
  // An empty selection has index -1, which is raised to 0, the first SQL type, before the cast.
  dataSettings_->SetSQLType(static_cast<TppSQLType>(std::max<Integer>(cbxSQLType->ItemIndex(), 0)));
  dataSettings_->SetUseDataDictionary(ckbDataDictionary->Checked());
  // Stays null when the box is unchecked, so OK also drops a dictionary reference the settings
  // held before.
  TppDataDictionary* dictionary = nullptr;
  if (ckbDataDictionary->Checked() && cbxDataDictionary->ItemIndex() >= 0)
    dictionary = dynamic_cast<TppDataDictionary*>(cbxDataDictionary->Items()->Objects(cbxDataDictionary->ItemIndex()));
  dataSettings_->SetDataDictionary(dictionary);
}

void RegisterDataSettingsDialog() {
  // The base dialog class is the key: unregistering passes that class alone.
  RegisterReplaceableForm(TppCustomDataSettingsDialog::StaticClass(), TdaDataSettingsDialog::StaticClass());
}

void UnregisterDataSettingsDialog() { UnregisterReplaceableForm(TppCustomDataSettingsDialog::StaticClass()); }
