// TStatusBar (panels of text along the bottom, or one simple panel) and the header
// controls: THeader (sections from strings, sized by dragging) and THeaderControl
// (sections as a collection). All drawn by us.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Collection.h"
#include "platform/gui/Edit.h"
#include "platform/gui/WinControl.h"

// Declares a status bar and two header controls that paint themselves. The status bar owns its
// panels as a collection and has a separate text and flag for its simple form. Both headers rest
// on one base class, which handles painting and the mouse and reaches its sections only by index
// through virtual functions. One header can therefore keep strings beside a vector of widths, and
// the other a collection of items. The base also keeps the state of a mouse action between its
// mouse methods, and has virtual hooks that tell a derived class a section was sized or clicked.
KOVAR_ENUM_TYPE(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TStatusPanel : public TCollectionItem {
  KOVAR_CLASS(TStatusPanel, TCollectionItem)
  explicit TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}
  const String& Text() const { return text_; }
  void SetText(const String& value);
  Integer Width() const { return width_; }
  void SetWidth(Integer value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel value);
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TStatusPanel>& p);

 private:
  String text_;
  Integer width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusBar : public TCustomControl {
  KOVAR_CLASS(TStatusBar, TCustomControl)

  explicit TStatusBar(TComponent* AOwner);
  // Declared here and defined where TPanels is complete, because a unique_ptr cannot delete a type
  // that is only forward-declared.
  ~TStatusBar() override;
  // The bar keeps ownership through panels_, so callers must not delete the result or use it after
  // the bar is gone.
  TCollection* Panels() const;
  void SetPanels(TCollection* value);
  TStatusPanel* Panel(Integer Index) const;
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool value);
  const String& SimpleText() const { return simpleText_; }
  void SetSimpleText(const String& value);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool value);
  TRect PanelRect(Integer Index);

  static void Publish(TPublisher<TStatusBar>& p);

 protected:
  void Paint() override;

 private:
  class TPanels;
  std::unique_ptr<TPanels> panels_;
  bool simplePanel_ = false;
  String simpleText_;
  bool sizeGrip_ = true;
};

class THeaderSection : public TCollectionItem {
  KOVAR_CLASS(THeaderSection, TCollectionItem)
  explicit THeaderSection(TCollection* Collection) : TCollectionItem(Collection) {}
  const String& Text() const { return text_; }
  void SetText(const String& value);
  Integer Width() const { return width_; }
  void SetWidth(Integer value);
  Integer MinWidth() const { return minWidth_; }
  // Stores the limit and nothing else: a section 50 wide still reports 50 right after
  // SetMinWidth(80). SetMaxWidth works the same way.
  void SetMinWidth(Integer value) { minWidth_ = value; }
  Integer MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(Integer value) { maxWidth_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  // The section's left edge in the header.
  Integer Left() const;
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<THeaderSection>& p);

 private:
  String text_;
  Integer width_ = 50;
  Integer minWidth_ = 0;
  Integer maxWidth_ = 10000;
  TAlignment alignment_ = taLeftJustify;
};

// Declared ahead because the event type below takes a pointer to it before the class is defined.
class THeaderControl;
using TSectionNotifyEvent = TMethodRef<void(THeaderControl* HeaderControl, THeaderSection* Section)>;

// Shared by both headers: sections of given widths, sized by dragging their right edge.
class TCustomHeaderBase : public TCustomControl {
  KOVAR_CLASS(TCustomHeaderBase, TCustomControl)
  explicit TCustomHeaderBase(TComponent* AOwner);
  // The section whose right edge is at X (within 3 pixels), or -1.
  Integer SizingSectionAt(Integer X) const;
  Integer SectionAt(Integer X) const;

 protected:
  // These four are all the base knows of the sections. They are pure and rely on members of the
  // derived class, so neither the constructor nor the destructor of the base may call them.
  virtual Integer SectionCount() const = 0;
  virtual Integer SectionWidthOf(Integer Index) const = 0;
  virtual void SetSectionWidthOf(Integer Index, Integer Width) = 0;
  virtual String SectionTextOf(Integer Index) const = 0;
  // The two hooks have empty bodies instead of being pure, so a derived class overrides just what
  // it needs: THeader takes SectionSized alone, THeaderControl takes both.
  virtual void SectionSized(Integer /*Index*/) {}
  virtual void SectionClicked(Integer /*Index*/) {}
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  // Section indexes start at 0, so -1 stands for no section here and in pressed_.
  Integer sizing_ = -1;
  Integer sizingLeft_ = 0;
  Integer pressed_ = -1;
};

class THeader : public TCustomHeaderBase {
  KOVAR_CLASS(THeader, TCustomHeaderBase)

  explicit THeader(TComponent* AOwner);
  ~THeader() override;
  TStrings* Sections() const;
  void SetSections(TStrings* value);
  // Raises the list index error outside the sections.
  Integer SectionWidth(Integer Index) const;
  void SetSectionWidth(Integer Index, Integer Width);
  bool AllowResize() const { return allowResize_; }
  void SetAllowResize(bool value) { allowResize_ = value; }

  using TSectionEvent = TMethodRef<void(TObject* Sender, Integer ASection, Integer AWidth)>;
  // The section is passed as an index and a width because a section of this header is a string
  // with no object of its own; THeaderControl's events pass the THeaderSection instead.
  TSectionEvent OnSized;
  TSectionEvent OnSizing;

  static void Publish(TPublisher<THeader>& p);

 protected:
  Integer SectionCount() const override;
  Integer SectionWidthOf(Integer Index) const override;
  void SetSectionWidthOf(Integer Index, Integer Width) override;
  String SectionTextOf(Integer Index) const override;
  void SectionSized(Integer Index) override;

 private:
  std::unique_ptr<TStringList> sections_;
  // Kept apart from the strings, which callers can change through Sections(). Code that reads a
  // width by a string's index must not take the two lengths to be equal.
  std::vector<Integer> widths_;
  bool allowResize_ = true;
};

class THeaderControl : public TCustomHeaderBase {
  KOVAR_CLASS(THeaderControl, TCustomHeaderBase)

  explicit THeaderControl(TComponent* AOwner);
  // Defined where TSections is complete, for the same reason as in TStatusBar.
  ~THeaderControl() override;
  TCollection* Sections() const;
  void SetSections(TCollection* value);
  THeaderSection* Section(Integer Index) const;

  TSectionNotifyEvent OnSectionClick;
  TSectionNotifyEvent OnSectionResize;

  static void Publish(TPublisher<THeaderControl>& p);

 protected:
  Integer SectionCount() const override;
  Integer SectionWidthOf(Integer Index) const override;
  void SetSectionWidthOf(Integer Index, Integer Width) override;
  String SectionTextOf(Integer Index) const override;
  void SectionSized(Integer Index) override;
  void SectionClicked(Integer Index) override;

 private:
  class TSections;
  std::unique_ptr<TSections> sections_;
};
