// Bands of the tests' own for driving the page machine, derived from the real band classes so
// that the engine sorts, activates and asks them as it would real ones. Each generation places
// one block of a fixed height with a text naming it, tagged with its band; a detail block
// finishes its record. Tests of other folders include it as "report/engine/tests/BlockBands.h".
//
// Where a block goes: a footer sits on the bottom margin; every other band at the print
// position, out of space when its block would pass the engine's page bottom, except a column
// footer, whose room the page bottom keeps free.
#pragma once

#include <functional>

#include "report/engine/BandClasses.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/PageDef.h"

template <class Base>
class TppBlockBand : public Base {
 public:
  explicit TppBlockBand(TComponent* aOwner, Integer aHeight = 10000, String aLabel = String())
      : Base(aOwner), height(aHeight), label(std::move(aLabel)) {
    this->SetmmHeight(aHeight);
  }

  void Generate() override {
    outOfSpace_ = false;
    used_ = 0;
    ++Generations;
    TppEngine* engine = this->Report()->Engine();
    const Integer kind = this->GetKindFlags();
    if (!(engine->ActiveBandKinds() & kind)) return;
    // Without data a detail band prints nothing and only moves on, which ends the data.
    if ((kind & ppBandKind::Detail) && !engine->HasData()) {
      engine->NextRecord();
      return;
    }
    if (OnGenerate) OnGenerate();
    const bool footer = kind & ppBandKind::Footer;
    TppPageDef* def = this->Report()->PageDef();
    const Integer top = footer ? def->mmHeight() - def->mmMarginBottom() - height : engine->PrintPosition();
    if (!(kind & (ppBandKind::Footer | ppBandKind::ColumnFooter)) && top + height > engine->GetPageBottom()) {
      outOfSpace_ = true;
      return;
    }
    auto* block = new TppDrawText(nullptr);
    block->SetBand(this);
    block->SetLeft(engine->PrintLeft());
    block->SetTop(top);
    block->SetWidth(engine->PrintWidth());
    block->SetHeight(height);
    block->SetText(text ? text() : label);
    if (engine->Page()) engine->Page()->AddDrawCommand(block);
    used_ = height;
    if (!footer) engine->SetPrintPosition(top + height);
    if (kind & ppBandKind::Detail) engine->NextRecord();
  }
  bool OutOfSpace() override { return outOfSpace_; }
  Integer SpaceUsed() override { return used_; }

  Integer height;
  String label;
  // Names the block; the label when unset.
  std::function<String()> text;
  // Runs before a block is placed (tests raise from here).
  std::function<void()> OnGenerate;
  int Generations = 0;

 private:
  bool outOfSpace_ = false;
  Integer used_ = 0;
};
