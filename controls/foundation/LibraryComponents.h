// Three small classes the library's forms and dialogs are built with: the data source class
// its forms use, the base of its dialogs, and the remembered place of a form.
#pragma once

#include "platform/components/Component.h"
#include "platform/components/TypInfo.h"
#include "platform/data/DataSource.h"

class TDataSet;

// The data source forms put beside the library's controls; it behaves as any data source.
// Registered for streaming.
class TwwDataSource : public TDataSource {
  KOVAR_CLASS(TwwDataSource, TDataSource)
 public:
  explicit TwwDataSource(TComponent* AOwner = nullptr) : TDataSource(AOwner) {}
  // Out of line, so that every program that makes one also registers the class.
  ~TwwDataSource() override;
};

// The base of the library's dialogs: each shows itself for its primary dataset.
class TwwCustomDialog : public TComponent {
  KOVAR_CLASS(TwwCustomDialog, TComponent)
 public:
  explicit TwwCustomDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // Shows the dialog; true when the user accepted it.
  virtual bool Execute() = 0;
  virtual TDataSet* GetPrimaryDataSet() = 0;
};

// Where a form of the library last stood, kept in the stream of the control that shows it.
class TwwFormPosition : public TPersistent {
  KOVAR_CLASS(TwwFormPosition, TPersistent)
 public:
  TwwFormPosition() = default;

  Integer Left() const { return left_; }
  void SetLeft(Integer value) { left_ = value; }
  Integer Top() const { return top_; }
  void SetTop(Integer value) { top_ = value; }
  Integer Width() const { return width_; }
  void SetWidth(Integer value) { width_ = value; }
  Integer Height() const { return height_; }
  void SetHeight(Integer value) { height_ = value; }

  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TwwFormPosition>& p);

 private:
  Integer left_ = 0;
  Integer top_ = 0;
  Integer width_ = 0;
  Integer height_ = 0;
};
