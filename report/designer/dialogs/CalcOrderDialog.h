// TppCalcOrderDialog: the order in which a band's variables are calculated. The explorer shows
// the report's bands and, for the band chosen, its variables in calculation order; the arrows
// (or a drag in the list) move the selected variable, and a variable is renamed in the list.
// Cancel puts back the order and the name of every variable of every band as they were when
// the report was assigned, and so does closing the dialog any other way than by OK (Esc, the
// close box, Alt+F4).
#pragma once

#include <memory>
#include <unordered_map>

#include "report/foundation/Forms.h"

class TButton;
class TLabel;
class TPanel;
class TSpeedButton;
class TppCustomReport;
class TppCustomReportExplorer;
class TppVariable;

class TppCalcOrderDialog : public TppCustomCalcOrderDialog {
  KOVAR_CLASS(TppCalcOrderDialog, TppCustomCalcOrderDialog)
  explicit TppCalcOrderDialog(TComponent* aOwner);
  ~TppCalcOrderDialog() override;

  void LanguageChanged() override;
  // Shows the report and remembers every variable's calculation order.
  void ReportAssigned() override;
  void SetBand(TObject* aBand) override;
  TObject* GetBand() override;

  void spbMoveUpClick(TObject* Sender);
  void spbMoveDownClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);

  TppCustomReportExplorer* Explorer() const { return explorer_.get(); }

  TPanel* Panel1 = nullptr;
  TSpeedButton* spbMoveUp = nullptr;
  TSpeedButton* spbMoveDown = nullptr;
  TLabel* lblOrder = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void DoClose(TCloseAction& Action) override;

 private:
  // The list's selected variable moves to the order given, and stays selected.
  void MoveSelected(Integer aDelta);
  // Every variable of every band back to its order and its user name at assignment.
  void RestoreOrders();

  TppCustomReport* report_ = nullptr;
  std::unique_ptr<TppCustomReportExplorer> explorer_;
  struct TSaved {
    Integer order;
    String userName;
  };
  // Every band's variables with their order and user name at assignment. The variables are
  // only looked up, never reached through it: Cancel walks the report's bands.
  std::unordered_map<const TppVariable*, TSaved> saved_;
};
