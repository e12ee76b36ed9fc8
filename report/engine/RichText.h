// Rich-text components: formatted text (RTF) held in a hidden rich edit. With Stretch in a
// dynamic band the component grows into the space left on the page and continues on the next
// page from the first character that did not fit; each page's fragment is one rich-text draw
// command carrying the whole RTF and that page's character range. TppRichText prints its own
// text and can merge data fields into it ("<name>" becomes the field's value); TppDBRichText
// prints the RTF of a data field, or what its OnGetRichText handler supplies.
#pragma once

#include <memory>

#include "platform/gui/GuiTypeInfo.h"
#include "report/engine/Stretchable.h"

class TCanvas;
class TCustomRichEdit;
class TMemoryStream;
class TppDataPipeline;

using TppGetTextEvent = TMethodRef<void(TObject* Sender, String& Text)>;

class TppCustomRichText : public TppStretchable {
  KOVAR_CLASS(TppCustomRichText, TppStretchable)

  explicit TppCustomRichText(TComponent* AOwner);
  ~TppCustomRichText() override;

  // The RTF, after the stream was refreshed; empty when the editor holds no text.
  String GetRichText();
  void SetRichText(const String& value);
  virtual TMemoryStream* GetRichTextStream();
  // The editor's content saved into the stream.
  virtual void RefreshText();
  TCustomRichEdit* RichEdit() const { return editor_.get(); }
  // The editor fragments are measured and drawn from: the merged copy with MailMerge.
  TCustomRichEdit* OutputRichEdit() const;
  // The editor's text without formatting.
  String PlainText() const;

  bool MailMerge() const { return mailMerge_; }
  void SetMailMerge(bool value);
  // Copies the editor's text into the merge editor (with MailMerge).
  void PrepareMailMerge();
  // Replaces every "<field>" of the merge editor by the field's value; values are searched
  // again for names of other fields, to a small depth.
  // A field's value is searched again, but not for a field whose value it is inside, and to a fixed
  // depth.
  void MergeFields();

  // The current fragment's characters, first and last; -1 when it holds none.
  // Rich texts follow the memo's rule by character range: each page's fragment is one
  // `TppDrawRichText` carrying the whole RTF and the range `StartCharPos` to `EndCharPos`
  // (inclusive), measured by `TppRTFEngine` (`report/foundation/RichTextEngine.h`) through the
  // rich-edit control's format-range request, so measuring and drawing break at the same character;
  // a fragment with nothing on its page holds -1 and keeps its position, and a draw command whose
  // first line is taller than its rectangle draws that line clipped.
  Integer StartCharPos() const { return startCharPos_; }
  Integer EndCharPos() const { return endCharPos_; }
  // The character the next fragment starts at; 0 before the first and after the last.
  Integer ContinuationPosition() const { return next_; }

  void Init() override;
  void Generate() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void SaveStateToCache(Integer aPageNo) override;
  // A new rich text keeps its own fonts and colours.
  bool HasFontColor() override { return false; }

  static constexpr int kMaxMergeDepth = 4;

 protected:
  // Loads bytes into the editor, raising its length limit to their size when it is lower.
  void LoadEditor(TStream& aStream);
  TMemoryStream* Stream() const { return richTextStream_.get(); }

 private:
  // The printer's canvas, or a screen raster without printer.
  TCanvas* MeasuringCanvas(std::unique_ptr<class TBitmap>& aFallback);
  void Fragment(TCanvas* aCanvas);

  static constexpr Integer RichTextRecordSize = TppStretchable::StretchableRecordSize + 14;

  std::unique_ptr<TCustomRichEdit> editor_;
  std::unique_ptr<TCustomRichEdit> mergeEditor_;
  std::unique_ptr<TMemoryStream> richTextStream_;
  Integer startCharPos_ = -1;
  Integer endCharPos_ = -1;
  Integer next_ = 0;
  // Not one line fitted on the page before: the next page prints at least one.
  bool stalled_ = false;
  bool mailMerge_ = false;
};

class TppRichText : public TppCustomRichText {
  KOVAR_CLASS(TppRichText, TppCustomRichText)
  using OwnerType = TComponent;

  explicit TppRichText(TComponent* AOwner);

  // The editor's content, saved into the stream first.
  TMemoryStream* GetRichTextStream() override;
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  // Opens the registered rich text editor on the text; its OK takes the edited text.
  // Nothing happens when no editor is registered.
  void EditText();
  void EditClick(TObject* Sender);
  // The design page shows the text as it prints, cut at the component's edges; an empty text
  // shows the component's name.
  void PaintDesignControl(TCanvas* aCanvas) override;

  static void Publish(TPublisher<TppRichText>& p);
};

class TppDBRichText : public TppCustomRichText {
  KOVAR_CLASS(TppDBRichText, TppCustomRichText)
  using OwnerType = TComponent;

  explicit TppDBRichText(TComponent* AOwner);

  bool AutoDisplay() const { return autoDisplay_; }
  // On: the field's text shows; off: the text is emptied.
  void SetAutoDisplay(bool value);

  // The handler's text, else what an event 53 subscriber answers, else the field's.
  TMemoryStream* GetRichTextStream() override;
  // With AutoDisplay, loads the field's value ("Error loading rich text." when that fails).
  void RefreshText() override;
  bool IsDataAware() override { return true; }
  void SetDataField(const String& value) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  TppGetTextEvent OnGetRichText;

  static void Publish(TPublisher<TppDBRichText>& p);

 private:
  bool autoDisplay_ = true;
};
