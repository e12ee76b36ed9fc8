// Cut, copy and paste of report components through the system clipboard in the designer's own
// format, the one-level undelete, and the Edit menu that serves both the selection and the
// edit toolbar's box.
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "platform/components/Events.h"
#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/designer/window/DesignerEditCommands.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Memo.h"
#include "report/engine/Region.h"
#include "report/engine/Text.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Set on a component while it is written to a stream.
constexpr Word ppcfBeingWritten = 16;
// Set on a component read under a new name, so that its user name follows the name.
constexpr Word ppcfRenamedOnRead = 32;
// Offset between successive pastes, right and down. One component copied at (40, 20) is pasted at
// (48, 28), then at (56, 36).
constexpr Integer kCascadeStep = 8;

// Zero means no number has been obtained yet, so a registration that returned zero is tried again
// on the next call.
Word gPPDataFormat = 0;

// Passes over one component in binary form (prefix, class, name, properties, children).
void SkipStreamedComponent(TReader& aReader) {
  Byte flags = 0;
  int position = 0;
  // The stream can be read only in sequence, so the prefix and the two strings, class then name,
  // are consumed although their values are dropped.
  aReader.ReadPrefix(flags, position);
  aReader.ReadStr();
  aReader.ReadStr();
  while (!aReader.EndOfList()) {
    aReader.ReadStr();
    aReader.SkipValue();
  }
  // This marker closes the properties. The children follow as complete components, hence the
  // recursion, and a second marker closes them.
  aReader.ReadListEnd();
  while (!aReader.EndOfList()) SkipStreamedComponent(aReader);
  aReader.ReadListEnd();
}

// Where the last complete (signature, component) pair of the stream ends, and the error that
// stopped the scan there; no error when the stream is whole.
struct TStreamScan {
  // Stays 0 when not even the first pair could be passed over.
  Int64 CompleteEnd = 0;
  std::exception_ptr Error;
};

// Dry run over the stream that creates no components. It lets ReadComponents learn of a break
// before anything is added to the report, and leaves the stream rewound whether or not it found
// one.
TStreamScan ScanComponents(TStream& aStream) {
  TStreamScan scan;
  aStream.SetPosition(0);
  try {
    TReader reader(aStream);
    while (!reader.EndOfList()) {
      reader.ReadSignature();
      SkipStreamedComponent(reader);
      // Moved on only after a whole pair has been passed, so a break inside the third component
      // leaves the end of the second here.
      scan.CompleteEnd = reader.Position();
    }
    reader.ReadListEnd();
  } catch (const Exception&) {
    scan.Error = std::current_exception();
  }
  aStream.SetPosition(0);
  return scan;
}

// The empty check matters because find reports an empty string as present in every text.
bool CaptionHasBase(const String& aText, const String& aPart) { return !aPart.empty() && aText.find(aPart) != String::npos; }

}  // namespace

Word ppPPDataClipboardFormat() {
  if (gPPDataFormat == 0) gPPDataFormat = RegisterClipboardFormat(kPPDataFormatName);
  return gPPDataFormat;
}

void RegisterDesignerClipboardFormat() { ppPPDataClipboardFormat(); }

TppDesignerEditCommands::TppDesignerEditCommands(TppDesignerWindow& aWindow) : window_(aWindow) {}

TppDesignerEditCommands::~TppDesignerEditCommands() = default;

// ---- writing ----

void TppDesignerEditCommands::WriteSelection(TStream& aStream) {
  // Without a report the stream keeps whatever it held, since the reset comes after this check.
  if (!window_.CurrentReport()) return;
  aStream.SetSize(0);
  aStream.SetPosition(0);
  TWriter writer(aStream);
  // ReadComponents gives its reader the same kind of root, the report's owner, so names are
  // resolved against the level they were written for.
  writer.SetRoot(window_.CurrentReport()->Owner());
  const std::vector<TppComponent*>& selection = window_.Design().Selection();
  for (std::size_t i = 0; i < selection.size(); ++i) {
    TppComponent* component = selection[i];
    // A selected region's stream carries the components inside it.
    if (component->Region() && window_.Design().IsSelected(component->Region())) continue;
    component->AddFlags(ppcfBeingWritten);
    // The first selected component's position is the reference by which a paste recognises its own
    // copy. A delete writes through this method too, but must not replace the position that
    // belongs to the clipboard's content.
    if (i == 0 && !window_.HasState(TppDesignerState::DeletingForUndo))
      copiedPosition_ = Point(component->spLeft(), component->spTop());
    // Starts the cascade over, so the next paste lands one step from the original.
    cascadePosition_ = copiedPosition_;
    try {
      // The signature goes before each component because both ScanComponents and the reader expect
      // the pair.
      writer.WriteSignature();
      writer.WriteComponent(component);
    } catch (...) {
      // The mark is taken off on failure as well, or the component would go on looking as if it
      // were being written.
      component->RemoveFlags(ppcfBeingWritten);
      throw;
    }
    component->RemoveFlags(ppcfBeingWritten);
  }
  // Ends the list of components; the scan's loop stops at this marker, and a stream without it
  // counts as broken.
  writer.WriteListEnd();
}

// Writes the selection to a scratch stream first and opens the clipboard only once the bytes are
// ready, so a failure in writing leaves the clipboard's former content alone. Copying also gives
// up a pending undelete.
void TppDesignerEditCommands::CopyToClipboard() {
  window_.RemoveState(TppDesignerState::UndeleteAvailable);
  if (!scratchStream_) scratchStream_ = std::make_unique<TMemoryStream>();
  WriteSelection(*scratchStream_);
  const Int64 size = scratchStream_->Size();
  std::vector<Byte> block(static_cast<std::size_t>(size));
  if (size > 0) std::copy_n(static_cast<const Byte*>(scratchStream_->Memory()), size, block.begin());
  scratchStream_->Clear();
  TClipboard* clipboard = Clipboard();
  // Both formats within one opening, so that neither replaces the other.
  clipboard->Open();
  try {
    clipboard->SetAsHandle(ppPPDataClipboardFormat(), block);
    // The count tells a reader where the stream ends, as a clipboard block may be larger than what
    // was put in it. With a count of 1300 beside a block of 1312 bytes, ReadFromClipboard takes
    // the first 1300.
    clipboard->SetAsText(IntToStr(static_cast<Integer>(size)));
  } catch (...) {
    // A clipboard left open would stay locked to other programs.
    clipboard->Close();
    throw;
  }
  clipboard->Close();
}

// ---- reading ----

bool TppDesignerEditCommands::ReadFromClipboard() {
  if (!scratchStream_) scratchStream_ = std::make_unique<TMemoryStream>();
  scratchStream_->Clear();
  TClipboard* clipboard = Clipboard();
  clipboard->Open();
  try {
    if (!clipboard->HasFormat(ppPPDataClipboardFormat())) {
      clipboard->Close();
      return false;
    }
    const std::vector<Byte> block = clipboard->GetAsHandle(ppPPDataClipboardFormat());
    const String countText = clipboard->AsText();
    // Text that is not a number throws here and takes the same way out as a count that does not
    // fit.
    const Integer count = StrToInt(countText);
    // The count travels beside the block; one that claims more than the block holds is not
    // followed past its end.
    if (count < 0 || static_cast<std::size_t>(count) > block.size())
      throw EDesignError("The clipboard's byte count " + countText + " does not match its data of " +
                         IntToStr(static_cast<Integer>(block.size())) + " bytes.");
    // Writing leaves the position at the end of the stream; ScanComponents rewinds it before
    // reading.
    if (count > 0) scratchStream_->WriteBuffer(block.data(), count);
  } catch (...) {
    scratchStream_->Clear();
    clipboard->Close();
    throw;
  }
  clipboard->Close();
  return true;
}

// The pending undelete is given up before the clipboard is looked at, so it is lost even when
// there is nothing to paste. An error from ReadComponents passes on to the caller, while
// components it had already placed stay in the report.
void TppDesignerEditCommands::PasteFromClipboard() {
  if (!window_.Design().AllowsAdding()) return;
  window_.RemoveState(TppDesignerState::UndeleteAvailable);
  if (!ReadFromClipboard()) return;
  try {
    ReadComponents(*scratchStream_);
  } catch (...) {
    scratchStream_->Clear();
    throw;
  }
  scratchStream_->Clear();
}

void TppDesignerEditCommands::FindMethodForPaste(TReader& Reader, const String& MethodName, TMethod& Method) {
  // The owner has no such handler: the event is left unassigned rather than failing the paste.
  (void)Reader;
  (void)MethodName;
  (void)Method;
}

// Serves both paste and undelete. It scans the stream, reads what is complete, then gives each
// component its caption, band, data pipeline, position and region, and selects it. An error found
// by the scan is held back until that work is done.
void TppDesignerEditCommands::ReadComponents(TStream& aStream) {
  if (!window_.CurrentReport()) return;
  TComponent* owner = window_.CurrentReport()->Owner();
  TppCustomReport* report = window_.CurrentReport();
  window_.Design().BeginRefresh();
  std::vector<TppComponent*> read;
  std::exception_ptr failure;
  try {
    window_.Design().ClearSelection(false);
    // The reader keeps nothing of a broken stream; the complete components before a break are
    // read on their own so that they stay, then the break's error passes on.
    const TStreamScan scan = ScanComponents(aStream);
    TMemoryStream complete;
    TStream* source = &aStream;
    if (scan.Error) {
      failure = scan.Error;
      aStream.SetPosition(0);
      // If the second component ends at byte 620 and the third breaks off at 700, the first 620
      // bytes are kept and the list end added below makes them a well-formed stream of two.
      if (scan.CompleteEnd > 0) complete.CopyFrom(aStream, scan.CompleteEnd);
      const Byte endOfList = 0;
      complete.WriteBuffer(&endOfList, 1);
      complete.SetPosition(0);
      source = &complete;
    }
    aStream.SetPosition(0);
    TppDataPipelineList pipelineList(report);
    std::vector<TppCommunicator*> pipelines;
    // Gathered once before reading, so that the same list serves each data-aware component in the
    // loop below.
    for (int i = 0; i < pipelineList.Count(); ++i) pipelines.push_back(pipelineList.GetPipeline(i));
    if (!scan.Error || scan.CompleteEnd > 0) {
      TReader reader(*source);
      reader.SetRoot(owner);
      // A name still free under the owner is kept, which is why components cut and pasted back can
      // retain theirs. A name already taken is replaced by a unique one.
      reader.OnSetName = [owner, report](TReader& r, TComponent* c, String& name) {
        if (r.Root() != owner || !owner->FindComponent(name)) return;
        if (auto* communicator = dynamic_cast<TppCommunicator*>(c)) communicator->AddFlags(ppcfRenamedOnRead);
        report->GetUniqueName(c, name);
      };
      String missingMethod;
      // Remembers the handler that could not be found, so that OnError can tell this harmless case
      // from a real failure.
      reader.OnFindMethod = [this, &missingMethod](TReader& r, const String& name, TMethod& m) {
        FindMethodForPaste(r, name, m);
        if (!m.Assigned()) missingMethod = name;
      };
      // The match is on the full message text, so it depends on the reader's exact wording.
      // Clearing the name afterwards keeps it from excusing a later error.
      reader.OnError = [&missingMethod](TReader&, const String& message, bool& handled) {
        if (!missingMethod.empty() && message == "Method " + missingMethod + " not found") handled = true;
        missingMethod.clear();
      };
      reader.ReadComponents(owner, nullptr, [&read](TComponent* c) {
        if (auto* component = dynamic_cast<TppComponent*>(c)) read.push_back(component);
      });
    }
    for (TppComponent* component : read) {
      // A caption containing the class's default name base counts as a default caption and is set
      // to the component's present user name, so a renamed copy does not show its original's name.
      const String base = ppGetDefaultUserNameBase(component);
      if (CaptionHasBase(component->StoredCaption(), base)) component->SetCaption(component->UserName());
      // The current report may lack the band the component came from; the first band then takes
      // it, and a report without bands leaves the band unset.
      TppBand* band = report->FindBand(component->BandType(), component->GroupNo());
      if (!band && report->BandCount() > 0) band = report->GetBand(0);
      if (band) component->SetBand(band);
      if (component->IsDataAware()) component->ResolveDataPipeline(pipelines);
      // The offset is worked out for the first component alone, while nothing is selected yet. The
      // others reuse it, so a group keeps its arrangement. A first component that is not at the
      // copied position, or one being undeleted, gets no offset and goes where its stream says.
      if (window_.Design().Selection().empty()) {
        if (component->spLeft() == copiedPosition_.X && component->spTop() == copiedPosition_.Y &&
            !window_.HasState(TppDesignerState::Undeleting))
          pasteOffset_ = Point(cascadePosition_.X - copiedPosition_.X + kCascadeStep,
                               cascadePosition_.Y - copiedPosition_.Y + kCascadeStep);
        else
          pasteOffset_ = Point(0, 0);
      }
      // Pulls the component back inside the workspace and its band. At left 700 with width 100 in
      // a workspace 768 wide it moves to 668; at top 40 with height 20 in a band 50 high it moves
      // to 30.
      Integer left = component->spLeft() + pasteOffset_.X;
      if (window_.Workspace() && left + component->spWidth() > window_.Workspace()->Width())
        left = window_.Workspace()->Width() - component->spWidth();
      Integer top = component->spTop() + pasteOffset_.Y;
      if (band && top + component->spHeight() > band->GetSpHeight()) top = band->GetSpHeight() - component->spHeight();
      // Comes after the limits above because a component larger than its band gets a negative top
      // there: height 30 in a band of 10 gives -20, which becomes 0.
      left = std::max<Integer>(left, 0);
      top = std::max<Integer>(top, 0);
      // Must be taken before the position is set, or both differences would be zero and a region's
      // contents would stay behind.
      const Integer dx = left - component->spLeft(), dy = top - component->spTop();
      // The region lookup further down reads this new position back and adds the band's top to the
      // component's, which is relative to the band: top 10 in a band at 120 is looked up at 130.
      component->SetSpLeft(left);
      component->SetSpTop(top);
      // The components inside a region move with it.
      if (auto* region = dynamic_cast<TppCustomRegion*>(component); region && (dx != 0 || dy != 0))
        for (int i = 0; i < region->GetObjectCount(); ++i) {
          TppComponent* child = region->GetObject(i);
          child->SetSpLeft(child->spLeft() + dx);
          child->SetSpTop(child->spTop() + dy);
        }
      // A region joins no other region: a pasted copy overlapping its original stays apart.
      if (band && !component->IsRegion())
        if (TppCustomRegion* region = window_.Design().RegionAt(band, Point(component->spLeft(), band->GetSpTop() + component->spTop())))
          component->SetRegion(region);
      // From here on the selection is no longer empty, which fixes pasteOffset_ for the components
      // that follow.
      window_.Design().AddToSelection(component);
      // The cascade advances once per component, not once per paste: after two components copied
      // at (40, 20) are pasted, it stands at (56, 36) and the next paste is offset by 24.
      cascadePosition_ = Point(cascadePosition_.X + kCascadeStep, cascadePosition_.Y + kCascadeStep);
    }
  } catch (...) {
    window_.Design().EndRefresh();
    throw;
  }
  window_.Design().EndRefresh();
  if (!read.empty()) {
    report->SetModified(true);
    // A subreport read back is complete only now: it can be attached and its tab made.
    if (window_.Report()) window_.AttachReports();
    window_.RebuildReportTabs();
  }
  // Raised last, so the components before the break are already placed and selected, and the
  // refresh has been ended.
  if (failure) std::rethrow_exception(failure);
}

// ---- delete and undelete ----

void TppDesignerEditCommands::DeleteSelection() {
  const std::vector<TppComponent*>& selection = window_.Design().Selection();
  // One inherited component in the selection stops the whole deletion, before anything is written
  // or removed.
  for (TppComponent* component : selection)
    if (component->ComponentState().Contains(csAncestor)) {
      ppShowMessageDialog(String(), ppLoadStr(687), mtWarning, TMsgDlgButtons{mbOK});
      return;
    }
  if (!window_.CurrentReport() || selection.empty()) return;
  TppCustomReport* report = window_.CurrentReport();
  // Has to be asked now, as the components no longer exist when the answer is used.
  const bool deletesText = std::any_of(selection.begin(), selection.end(), [](TppComponent* aComponent) {
    return dynamic_cast<TppCustomText*>(aComponent) || dynamic_cast<TppCustomMemo*>(aComponent);
  });
  if (!undoStream_) undoStream_ = std::make_unique<TMemoryStream>();
  window_.AddState(TppDesignerState::DeletingForUndo);
  try {
    // The components must be written before they are freed. WriteSelection empties the stream
    // first, so only the latest deletion can be brought back.
    WriteSelection(*undoStream_);
    // Each removal takes the component out of the selection (Notification); the component's
    // own notice of its freeing tells the host (OnDestroyComponent).
    while (!selection.empty()) delete selection.back();
    window_.Design().ClearSelection(false);
  } catch (...) {
    window_.RemoveState(TppDesignerState::DeletingForUndo);
    throw;
  }
  window_.RemoveState(TppDesignerState::DeletingForUndo);
  window_.AddState(TppDesignerState::UndeleteAvailable);
  report->SetModified(true);
  window_.Design().PublishSelection();
  if (deletesText) window_.ToolWindows().RestoreDefaultFont();
}

// The Undeleting state makes ReadComponents put the components back without a paste offset. The
// stream and the offer to undelete are dropped on success and failure alike, so one deletion is
// not restored twice.
void TppDesignerEditCommands::Undelete() {
  if (!undoStream_) return;
  window_.AddState(TppDesignerState::Undeleting);
  try {
    ReadComponents(*undoStream_);
  } catch (...) {
    undoStream_->Clear();
    window_.RemoveState(TppDesignerState::Undeleting);
    window_.RemoveState(TppDesignerState::UndeleteAvailable);
    throw;
  }
  undoStream_->Clear();
  window_.RemoveState(TppDesignerState::Undeleting);
  window_.RemoveState(TppDesignerState::UndeleteAvailable);
}

// ---- the Edit menu ----

TEdit* TppDesignerEditCommands::ActiveEditBox() const {
  TEdit* box = window_.Toolbars() ? window_.Toolbars()->EditBox() : nullptr;
  return box && window_.ActiveControl() == box ? box : nullptr;
}

// The box and the components each have their own single step to take back, and the focus decides
// which one is meant.
bool TppDesignerEditCommands::CanTakeBack() const {
  if (ActiveEditBox()) return hasBoxPreviousText_;
  return window_.HasState(TppDesignerState::UndeleteAvailable);
}

void TppDesignerEditCommands::mniEditClick(TObject*) {
  TEdit* box = ActiveEditBox();
  TMenuItem* paste = window_.MenuItemNamed("mniEditPaste");
  // Copying components also puts their byte count on the clipboard as text, so Paste is enabled
  // for the box after such a copy as well.
  paste->SetEnabled(Clipboard()->HasFormat(box ? CF_TEXT : ppPPDataClipboardFormat()));
  const bool takeBack = CanTakeBack();
  TMenuItem* undo = window_.MenuItemNamed("mniEditUndo");
  // The other caption appears only when the box has a text to restore.
  undo->SetCaption(ppLoadStr(box && takeBack ? 130 : 129));
  undo->SetEnabled(takeBack);
  window_.MenuItemNamed("mniEditRedo")->SetEnabled(false);
}

void TppDesignerEditCommands::EditCutClick(TObject*) {
  if (TEdit* box = ActiveEditBox()) {
    // Saved before the cut, and in full: after "10" is cut from "Total 10", undo sets the whole
    // "Total 10" again.
    boxPreviousText_ = box->Text();
    hasBoxPreviousText_ = true;
    box->CutToClipboard();
  } else {
    // The copy must come first, since DeleteSelection frees the components. If an inherited
    // component stops the deletion, the selection is on the clipboard all the same.
    CopyToClipboard();
    DeleteSelection();
    // A cut is taken back by pasting.
    window_.RemoveState(TppDesignerState::UndeleteAvailable);
  }
  window_.MenuItemNamed("mniEditPaste")->SetEnabled(Clipboard()->HasFormat(ActiveEditBox() ? CF_TEXT : ppPPDataClipboardFormat()));
}

void TppDesignerEditCommands::EditCopyClick(TObject*) {
  if (TEdit* box = ActiveEditBox()) {
    // A copy ends the box's chance to undo, just as CopyToClipboard ends the undelete for
    // components.
    hasBoxPreviousText_ = false;
    boxPreviousText_.clear();
    box->CopyToClipboard();
  } else {
    CopyToClipboard();
  }
  window_.MenuItemNamed("mniEditPaste")->SetEnabled(Clipboard()->HasFormat(ActiveEditBox() ? CF_TEXT : ppPPDataClipboardFormat()));
}

void TppDesignerEditCommands::EditPasteClick(TObject*) {
  if (TEdit* box = ActiveEditBox())
    box->PasteFromClipboard();
  else
    PasteFromClipboard();
}

void TppDesignerEditCommands::EditDeleteClick(TObject*) {
  if (TEdit* box = ActiveEditBox()) {
    boxPreviousText_ = box->Text();
    hasBoxPreviousText_ = true;
    box->ClearSelection();
  } else {
    DeleteSelection();
  }
}

void TppDesignerEditCommands::EditUndoClick(TObject*) {
  if (TEdit* box = ActiveEditBox()) {
    // With the focus in the box, a pending undelete is left waiting even if the box has nothing to
    // restore.
    if (!hasBoxPreviousText_) return;
    box->SetText(boxPreviousText_);
    // The saved text is used up, so a second undo does nothing.
    hasBoxPreviousText_ = false;
    boxPreviousText_.clear();
  } else if (window_.HasState(TppDesignerState::UndeleteAvailable)) {
    Undelete();
  }
}
