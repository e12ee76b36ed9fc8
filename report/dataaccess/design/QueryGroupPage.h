// TdaGroupPage: the query designer's Group tab, the query's GROUP BY fields. A group field the
// query's calculations need cannot be removed: its row simply stays.
#pragma once

#include "report/dataaccess/design/QueryFieldPage.h"

class TdaGroupPage : public TdaFieldPage {
  KOVAR_CLASS(TdaGroupPage, TdaFieldPage)
  using OwnerType = TComponent;

  TdaGroupPage(TComponent* aForm, TPageControl* aPageControl);

  void CreateControls() override;
  bool NeedsReload() override { return ListsOutOfStep(); }
  String GetCaption() override;
  bool SelectedReadOnly() override { return true; }
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  Integer SelectedChildType() override { return 1; }
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  TObject* AddSelected(int aIndex) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
};
