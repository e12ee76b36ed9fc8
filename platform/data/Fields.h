// TField, one column of a dataset as the code sees it: typed access (AsString, AsInteger,
// Value, ...), display and edit texts, validation and change events. Values live in the
// dataset's record buffers in each type's native format; the field only reads and writes
// them through its dataset. A field is a component: persistent fields belong to the form or
// data module that streams them, with their dataset as parent; default fields belong to the
// dataset. TFields is the dataset's ordered list of its fields.
#pragma once

#include <bitset>
#include <optional>
#include <vector>

#include "platform/data/DataSetTypes.h"
#include "platform/data/DatabaseError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/TextMap.h"
#include "platform/components/Component.h"
#include "platform/runtime/Variant.h"

class TFields;

// A set of 8-bit characters, one bit each: what a field accepts as typed input.
using TFieldChars = std::bitset<256>;

class TField : public TComponent {
  KOVAR_CLASS(TField, TComponent)
 public:
  // A field is freed by its owner; without one the caller owns it.
  explicit TField(TComponent* owner = nullptr);
  ~TField() override;

  // In a component stream a field is a child of its dataset.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* value);

  const String& FieldName() const { return fieldName_; }
  void SetFieldName(const String& value);
  const String& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const String& value) { displayLabel_ = value; PropertyChanged(true); }
  bool DisplayLabelStored() const { return !displayLabel_.empty(); }
  // The label when one is set, else the field name: what messages name.
  const String& DisplayName() const { return DisplayLabel(); }
  Integer DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultDisplayWidth(); }
  void SetDisplayWidth(Integer value) { displayWidth_ = value; PropertyChanged(true); }
  bool DisplayWidthStored() const { return displayWidth_ > 0; }
  TAlignment Alignment() const { return alignment_; }
  bool AlignmentStored() const { return alignment_ != DefaultAlignment(); }
  void SetAlignment(TAlignment value) { alignment_ = value; PropertyChanged(false); }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; PropertyChanged(true); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; PropertyChanged(false); }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  // Where the field's value comes from in the server's terms ("TABLE.COLUMN"); only told.
  const String& Origin() const { return origin_; }
  void SetOrigin(const String& value) { origin_ = value; }
  TProviderFlags ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(TProviderFlags value) { providerFlags_ = value; }
  const String& EditMask() const { return editMask_; }
  void SetEditMask(const String& value) { editMask_ = value; PropertyChanged(false); }
  const String& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(const String& value) { defaultExpression_ = value; }

  TFieldType DataType() const { return dataType_; }
  // The characters a control bound to the field lets the user type: digits and signs for
  // integer types; those, the format settings' decimal separator (read at each call) and an
  // exponent letter for float, currency and BCD; any character for the rest. A set given
  // with SetValidChars replaces the type's for this field.
  TFieldChars ValidChars() const;
  void SetValidChars(const TFieldChars& value) { validChars_ = value; }
  bool IsValidChar(char c) const { return ValidChars().test(static_cast<unsigned char>(c)); }
  // Whether text is converted between the program's and the table's character set. The
  // engine keeps Windows-1252 text natively, so the conversion is the identity either way.
  bool Transliterate() const { return transliterate_; }
  void SetTransliterate(bool value) { transliterate_ = value; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind value);
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  bool Lookup() const { return fieldKind_ == fkLookup; }
  Integer FieldNo() const { return fieldNo_; }
  // Position of the value in the calculated area (calculated and lookup fields), or the
  // descendant's own use for data fields.
  Integer Offset() const { return offset_; }
  Integer Size() const { return size_; }
  void SetSize(Integer value);
  // Bytes of the native value in a record buffer.
  virtual Integer DataSize() const { return 0; }
  bool IsBlob() const;
  bool IsIndexField() const;
  // Position among the dataset's fields; setting it moves the field.
  Integer Index() const;
  void SetIndex(Integer value);

  // Lookup fields: KeyFields of this dataset match LookupKeyFields of LookupDataSet;
  // the value is LookupResultField there.
  const String& KeyFields() const { return keyFields_; }
  void SetKeyFields(const String& value) { keyFields_ = value; }
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* value);
  const String& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const String& value) { lookupKeyFields_ = value; }
  const String& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const String& value) { lookupResultField_ = value; }

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  // The native value: copies DataSize bytes into buffer (which may be null to only ask)
  // and answers whether there is a value. SetData with null clears the value.
  bool GetData(void* buffer) const;
  void SetData(const void* buffer);

  bool IsNull() const;
  void Clear() { SetData(nullptr); }
  bool CanModify() const;
  void FocusControl();
  // Runs OnValidate for a value about to be written (the buffer is the value's bytes).
  void Validate(const void* buffer);
  void Change();

  // The editing text (Text) and the display text (DisplayText) go through OnGetText.
  String Text() const { return GetTextVia(false); }
  void SetText(const String& value);
  String DisplayText() const { return GetTextVia(true); }

  virtual String AsString() const;
  virtual void SetAsString(const String& value);
  virtual Integer AsInteger() const;
  virtual void SetAsInteger(Integer value);
  virtual Int64 AsLargeInt() const;
  virtual void SetAsLargeInt(Int64 value);
  virtual Double AsFloat() const;
  virtual void SetAsFloat(Double value);
  virtual Currency AsCurrency() const;
  virtual void SetAsCurrency(Currency value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  // The value as a Variant of the field's kind; Null when the field has no value.
  Variant Value() const;
  // Null or Empty clears the field; anything else is converted to the field's type.
  void SetValue(const Variant& value);
  // The value before the current edit began, and the value being written (while posting
  // or in an update handler), from the dataset's old- and new-value states.
  Variant OldValue() const;
  Variant NewValue() const;
  void SetNewValue(const Variant& value);

  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TField>& p);

 protected:
  void SetDataType(TFieldType value) { dataType_ = value; }
  // The value as a Variant (the field has one); each class answers in its own kind.
  virtual Variant GetAsVariant() const;
  // A non-null Variant written into the field.
  virtual void SetVarValue(const Variant& value);
  virtual Integer DefaultDisplayWidth() const { return 10; }
  virtual TAlignment DefaultAlignment() const { return taLeftJustify; }
  virtual void GetText(String& text, bool displayText) const;
  // "Field 'X' ..." errors.
  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void RaiseFieldError(const char* format, const String& value) const;
  // "(Memo)"-style description of fields that have no text of their own.
  String ClassDesc() const;
  // Accepts or refuses a size before it is set (strings need one, numbers none).
  virtual void CheckTypeSize(Integer value) const;
  void PropertyChanged(bool layoutAffected);

 private:
  friend class TDataSet;
  friend class TFields;
  String GetTextVia(bool displayText) const;

  TDataSet* dataSet_ = nullptr;
  String fieldName_;
  String displayLabel_;
  String origin_;
  String editMask_;
  String defaultExpression_;
  String keyFields_;
  String lookupKeyFields_;
  String lookupResultField_;
  TDataSet* lookupDataSet_ = nullptr;
  TFieldType dataType_ = ftUnknown;
  TFieldKind fieldKind_ = fkData;
  Integer fieldNo_ = 0;
  Integer offset_ = 0;
  Integer size_ = 0;
  Integer displayWidth_ = 0;
  TAlignment alignment_ = taLeftJustify;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  TProviderFlags providerFlags_{pfInUpdate, pfInWhere};
  std::optional<TFieldChars> validChars_;
  bool transliterate_ = false;
  bool validating_ = false;
  // Made by CreateFields for a cursor that has no persistent fields.
  bool defaultField_ = false;
};

// A dataset's fields in order, with an index by name (case ignored as SameText ignores it), so
// that adding a field and finding one by name take constant time however wide the dataset.
// It does not own them.
class TFields {
 public:
  explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}

  Integer Count() const { return static_cast<Integer>(list_.size()); }
  TField* Fields(Integer index) const;
  TField* operator[](Integer index) const { return Fields(index); }
  void Add(TField* field);
  void Remove(TField* field);
  void Clear();
  Integer IndexOf(const TField* field) const;
  // The first field (in order) of that name.
  TField* FindField(const String& name) const;
  TField* FieldByName(const String& name) const;
  TField* FieldByNumber(Integer fieldNo) const;
  void SetFieldIndex(TField* field, Integer value);
  TDataSet* DataSet() const { return dataSet_; }

  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }

 private:
  friend class TField;
  // A listed field's name changed from previous.
  void Renamed(TField* field, const String& previous);
  void IndexName(TField* field, bool appended);
  void UnindexName(TField* field, const String& name);

  // The fields of one name: how many, and the first in order, or null when that is to be
  // found again by a walk (the first went or moved, or a field took the name). Names are
  // shared only by fields without one, or by fields added past the duplicate check.
  struct TNameEntry {
    TField* first;
    Integer count;
  };

  TDataSet* dataSet_;
  std::vector<TField*> list_;
  mutable TTextMap<TNameEntry> byName_;
};
