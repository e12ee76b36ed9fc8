// TppClassImageList: the 16 x 16 pictures of the designer's trees and lists, one per class
// name of the report objects shown, found by name without case.
#pragma once

#include <memory>

#include "platform/gui/ImgList.h"
#include "platform/runtime/StringList.h"

// Loads its pictures by resource name; they are drawn in code (`ClassPictures.h`) and registered by
// the library's start-up (the resource table has no removal; they stay registered).
class TppClassImageList : public TCustomImageList {
  KOVAR_CLASS(TppClassImageList, TCustomImageList)

  // Loads the pictures at once.
  explicit TppClassImageList(TComponent* aOwner);
  ~TppClassImageList() override;

  // The position of the name among the pictures' names, case ignored; -1 when none. A report
  // component class registered since the loading is added first, after the others.
  Integer ImageIndexOf(const String& aName);
  // Picture i belongs to name i.
  TStrings* Names() const { return names_.get(); }
  // Clears the list and loads again: the band and group pictures, one per registered report
  // component class (a missing one replaced by the stand-in), the calc and the explorer's own.
  void LoadImages();

 private:
  // The class's picture (and the subreport's under the report names too).
  void AddClass(const String& aClassName);
  void AddResource(const String& aName, const String& aResource, const String& aMaskResource);
  void AddMaskedResource(const String& aName, const String& aResource, TColor aMaskColor);
  std::unique_ptr<TStringList> names_;
};
