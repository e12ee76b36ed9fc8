// The data-aware rich edit: the library's rich edit bound to one field through a field data link. A
// blob field holds RTF (or text) and may be loaded only when asked for (AutoDisplay false); any
// other field shows its text. It also serves as an in-place editor inside a grid and renders the
// grid's rich-text cells (the library's start-up puts its class in the foundation's class slot, and
// it reads a two-chunk preview of each blob). Printing is `RichEditPrinting.h`'s.
#pragma once

#include <memory>

#include "controls/composite/CustomRichEdit.h"
#include "controls/foundation/CompositeClassSlots.h"

class TDataSource;
class TFieldDataLink;
class TwwCustomRichEdit;

class TwwDBRichEdit : public TwwCustomRichEdit, public IwwGridRichTextReader {
  KOVAR_CLASS(TwwDBRichEdit, TwwCustomRichEdit)

  explicit TwwDBRichEdit(TComponent* AOwner);
  ~TwwDBRichEdit() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  const String& DataField() const;
  void SetDataField(const String& Value);
  TField* Field() const;
  TFieldDataLink* DataLink() const { return dataLink_.get(); }
  // Read-only for the user: the link and the field decide once a field is named.
  // The window's own read-only flag is separate from this.
  bool ReadOnly() const override { return GetReadOnly(); }
  void SetReadOnly(bool Value) override;
  bool AutoDisplay() const { return autoDisplay_; }
  // True loads the content at once.
  void SetAutoDisplay(bool Value);
  // The field's content is in the control and may be edited.
  // Only then can anything be written back, so a blob that failed to load (its message shown
  // read-only in its place) is never overwritten.
  bool MemoLoaded() const { return memoLoaded_; }
  // The last load of this record's blob failed; only an explicit request loads it again.
  // Kept for the record, so painting (which loads content a data change left for later, with
  // `AutoDisplay` on) does not retry it, while Enter, a double-click, `AutoDisplay` set true or the
  // next data change do.
  bool LoadFailed() const { return loadFailed_; }

  // Reads Field's blob: RTF is interpreted, Limit > 0 reads that many chunks only (a preview).
  // The content counts as not loaded afterwards.
  void LoadFromBlobField(TField* BlobField, Integer Limit);
  // A grid's rich-text cell: the first two chunks are enough to show.
  void ReadGridRichText(TField* Field) override { LoadFromBlobField(Field, 2); }
  // The blob's bytes as the whole content (RTF when they are RTF, else text).
  void LoadBlobDirect(TField* BlobField);

  bool GetReadOnly() const override;
  void BeginFieldEdit() override;
  void UpdateFieldData() override;
  bool IsContentLoaded() const override { return memoLoaded_; }
  TField* GetBoundField() const override;
  void LoadFieldContent() override;

  void SetParent(TWinControl* AParent) override;

  static void Publish(TPublisher<TwwDBRichEdit>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDblClk)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(WM_PASTE, WMPaste)
    KOVAR_MESSAGE(WM_PAINT, WMPaint)
    KOVAR_MESSAGE(CM_GETDATALINK, CMGetDataLink)
  KOVAR_END_MESSAGE_MAP

  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMPaste(TMessage& Message);
  void WMPaint(TMessage& Message);
  void CMGetDataLink(TMessage& Message);

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  // The window's own read-only flag.
  void SetEditReadOnly(bool Value) { TwwCustomRichEdit::SetReadOnly(Value); }
  // Text put in by the program, never a user's edit.
  void ShowFieldText(const String& Text);
  // An explicit request (Enter, double-click, AutoDisplay) loads even after a failure.
  void LoadFieldContentAgain();
  void PaintCopy(TCanvas* Canvas);

  std::unique_ptr<TFieldDataLink> dataLink_;
  bool autoDisplay_ = true;
  bool memoLoaded_ = false;
  bool loadFailed_ = false;
  bool hasSavedFieldText_ = false;
  String savedFieldText_;
  bool focused_ = false;
  bool fieldNameSet_ = false;
  bool changingParent_ = false;
};
