// Memos: multi-line texts that wrap at words (or any character), set tabs out at their tab
// stops, add leading between lines and align each line, full justification included. With
// Stretch in a dynamic band a memo grows into the space left on the page and continues on the
// next page from the first character not placed; that position is part of the page state, so
// any page can be generated again alone. TppMemo prints its Lines; TppDBMemo a data field or
// what its OnGetMemo handler supplies.
#pragma once

#include <memory>

#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/StringList.h"
#include "report/engine/Stretchable.h"

class TMemoryStream;

using TppMemoEvent = TMethodRef<void(TObject* Sender, TStrings* Lines)>;

class TppCustomMemo : public TppStretchable {
  KOVAR_CLASS(TppCustomMemo, TppStretchable)

  explicit TppCustomMemo(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  ~TppCustomMemo() override;

  // Refreshes the text first (a data memo reloads its field).
  TStrings* GetLines();
  virtual void SetLines(TStrings* aLines);
  TMemoryStream* GetMemoStream();
  TStrings* PrintLines() const { return printLines_.get(); }
  // Stored thousandths while loading or writing; otherwise converted into Units.
  TStrings* GetTabStopPositions();
  void SetTabStopPositions(TStrings* aStops);
  TStrings* StoredTabStops() const { return tabStops_.get(); }
  Integer mmLeading() const { return mmLeading_; }
  Single Leading() const { return FromMMThousandths(mmLeading_, Units(), 1); }
  void SetLeading(Single value);
  bool CharWrap() const { return charWrap_; }
  void SetCharWrap(bool value);
  // The character at which the next fragment begins; 0 before the first and after the last.
  Integer ContinuationPosition() const { return position_; }

  virtual void RefreshText();
  String GetText() override;
  void SetText(const String& value) override;
  bool AllowsFullJustification() override { return true; }
  void Init() override;
  void Generate() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void SaveStateToCache(Integer aPageNo) override;
  void DefineProperties(TFiler* Filer) override;
  void ConvertFromVersion(Integer aVersion) override;

 protected:
  TStrings* RawLines() const { return lines_.get(); }
  // The memo's record: the stretchable's fields, KeptTogether, the position and the stall.
  static constexpr Integer MemoRecordSize = TppStretchable::StretchableRecordSize + 6;
  void PackMemo(Byte* aRecord) const;
  void UnpackMemo(const Byte* aRecord);

 private:
  // Wraps from aPosition into the rectangle, filling PrintLines; the line height comes back.
  // Through the same wrapper as texts; the character at which the next page goes on is kept in the
  // page-state record. When not one line fits, the position is kept; on a fresh page, or on the
  // second page in a row without room, one line prints clipped, so a continuing memo neither
  // repeats its text nor runs without end.
  void Wrap(const String& aText, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom, Integer& aPosition,
            Integer& aLineHeight);
  void RebuildStream();

  std::unique_ptr<TStringList> lines_;
  std::unique_ptr<TMemoryStream> memoStream_;
  std::unique_ptr<TStringList> printLines_;
  std::unique_ptr<TStringList> tabStops_;
  std::unique_ptr<TStringList> tabStopsShown_;
  Integer mmLeading_ = 0;
  bool charWrap_ = false;
  Integer position_ = 0;
  // Not one line fitted on the page before: the next page prints at least one.
  bool stalled_ = false;
};

class TppMemo : public TppCustomMemo {
  KOVAR_CLASS(TppMemo, TppCustomMemo)
  using OwnerType = TComponent;

  explicit TppMemo(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void LinesClick(TObject* Sender);
  // The lines command: the registered memo dialog in the memo's font; OK takes the lines back.
  void EditLines();

  void SetLines(TStrings* aLines) override;

  static void Publish(TPublisher<TppMemo>& p);
};

class TppDBMemo : public TppCustomMemo {
  KOVAR_CLASS(TppDBMemo, TppCustomMemo)
  using OwnerType = TComponent;

  explicit TppDBMemo(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;

  bool AutoDisplay() const { return autoDisplay_; }
  void SetAutoDisplay(bool value) { autoDisplay_ = value; }
  bool SuppressRepeatedValues() const { return suppressRepeatedValues_; }
  void SetSuppressRepeatedValues(bool value);
  const String& LastText() const { return lastText_; }

  // Reloads Lines from the handler (while printing) or the field; with AutoDisplay off and no
  // handler, Lines keep what they held.
  void RefreshText() override;
  bool IsDataAware() override { return true; }
  bool GetSuppressRepeatedValues() override { return suppressRepeatedValues_; }
  void SetDataField(const String& value) override;
  void Init() override;
  void Reset() override;
  void Compute() override;
  void Generate() override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void SaveStateToCache(Integer aPageNo) override;

  TppMemoEvent OnGetMemo;

  static void Publish(TPublisher<TppDBMemo>& p);

 private:
  static constexpr Integer DBMemoRecordSize = MemoRecordSize + 3;
  void CompareWithLast();

  bool autoDisplay_ = true;
  bool suppressRepeatedValues_ = false;
  String lastText_;
  bool printedSinceReset_ = false;
  bool sameAsLast_ = false;
};
