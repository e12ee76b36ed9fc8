// TwwDBGrid, the data grid forms hold: the core with every property published, so a form
// stores and loads it, and with its cell lines drawn after each cell.
#pragma once

#include "controls/foundation/DBGridCore.h"

class TwwDBGrid : public TwwCustomDBGrid {
  KOVAR_CLASS(TwwDBGrid, TwwCustomDBGrid)
 public:
  explicit TwwDBGrid(TComponent* AOwner) : TwwCustomDBGrid(AOwner) {}
  static void Publish(TPublisher<TwwDBGrid>& p);

 protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
};
