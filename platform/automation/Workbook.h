// The spreadsheet server's workbooks, their sheet collection and their worksheets.
#pragma once

#include "platform/automation/Application.h"

class Workbook final : public ServerObject {
 public:
  static const IID kIID;  // _Workbook
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return model_ && !app_->HasQuit(); }

  // The typed interface (_Workbook), early-bound over the member table.
  HRESULT get_Name(String* out);
  HRESULT get_FullName(String* out);
  HRESULT get_Worksheets(ComPtr<Worksheets>* out);
  HRESULT get_Sheets(ComPtr<Worksheets>* out);
  HRESULT Activate();
  HRESULT Close(const Variant& saveChanges = EmptyParam(), const Variant& fileName = EmptyParam(),
                const Variant& routeWorkbook = EmptyParam());
  HRESULT Save();
  HRESULT SaveAs(const Variant& fileName, const Variant& accessMode = EmptyParam());

  Application& App() const { return *app_; }
  WorkbookModel* Model() const { return model_; }
  ComPtr<Worksheet> ViewOf(SheetModel* sheet);
  ComPtr<Worksheets> SheetsView();
  // The model went away (closed or quit): answer as disconnected from now on.
  void Disconnect() { model_ = nullptr; }

  // Sheets added as Worksheets.Add places them; the last becomes the active sheet.
  SheetModel* AddSheets(int position, int count);
  void ActivateSheet(SheetModel* sheet);
  void DeleteSheet(SheetModel* sheet);
  // Saves as .xlsx under `fileName` after WorkbookBeforeSave; the workbook takes the file's name.
  void SaveFile(const String& fileName);

 private:
  friend class Application;
  Workbook(Application* app, WorkbookModel* model) : app_(app), model_(model) { model_->view = this; }
  ~Workbook() override {
    if (model_) model_->view = nullptr;
  }
  ComPtr<Application> app_;
  WorkbookModel* model_;
};

// A workbook's sheets, reached both as Worksheets and as Sheets (no chart sheets exist here).
class Worksheets final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return book_->Connected(); }
  Workbook& Book() const { return *book_; }

  // The typed interface (Sheets), early-bound over the member table.
  HRESULT get_Count(Integer* out);
  HRESULT get_Item(const Variant& index, ComPtr<Worksheet>* out);
  HRESULT Add(const Variant& before, const Variant& after, const Variant& count, const Variant& type,
              ComPtr<Worksheet>* out);

 private:
  friend class Workbook;
  explicit Worksheets(Workbook* book) : book_(book) { book_->Model()->sheetsView = this; }
  ~Worksheets() override {
    if (book_->Model()) book_->Model()->sheetsView = nullptr;
  }
  ComPtr<Workbook> book_;
};

class Worksheet final : public ServerObject {
 public:
  static const IID kIID;  // _Worksheet
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return model_ && book_->Connected(); }
  Workbook& Book() const { return *book_; }
  SheetModel* Model() const { return model_; }
  void Disconnect() { model_ = nullptr; }

  // The typed interface (_Worksheet), early-bound over the member table; ranges, outlines,
  // hyperlinks and chart objects come as dispatch references.
  HRESULT get_Name(String* out);
  HRESULT put_Name(const String& value);
  HRESULT get_Index(Integer* out);
  HRESULT get_Parent(ComPtr<Workbook>* out);
  HRESULT Activate();
  HRESULT Delete();
  HRESULT get_Cells(ComPtr<IDispatch>* out);
  HRESULT get_Range(const Variant& cell1, const Variant& cell2, ComPtr<IDispatch>* out);
  HRESULT get_Outline(ComPtr<IDispatch>* out);
  HRESULT get_Hyperlinks(ComPtr<IDispatch>* out);
  HRESULT get_ChartObjects(const Variant& index, ComPtr<IDispatch>* out);

 private:
  friend class Workbook;
  Worksheet(Workbook* book, SheetModel* model) : book_(book), model_(model) { model_->view = this; }
  ~Worksheet() override {
    if (model_) model_->view = nullptr;
  }
  ComPtr<Workbook> book_;
  SheetModel* model_;
};

// The refusal a sheet name breaks, or "" when the name is acceptable for `sheet` in `book`.
bool SheetNameAcceptable(const WorkbookModel& book, const SheetModel* sheet, const String& name);

// A workbook's one window.
class Window final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return book_->Connected(); }
  Workbook& Book() const { return *book_; }

 private:
  friend class Application;
  explicit Window(Workbook* book) : book_(book) { book_->Model()->windowView = this; }
  ~Window() override {
    if (book_->Model()) book_->Model()->windowView = nullptr;
  }
  ComPtr<Workbook> book_;
};
