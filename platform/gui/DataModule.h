// TDataModule: a holder of non-visual components (datasets, timers) built from its stored
// layout like a form, listed in Screen's data modules.
#pragma once

#include "platform/components/Component.h"

class TDataModule : public TComponent {
  KOVAR_CLASS(TDataModule, TComponent)

  explicit TDataModule(TComponent* AOwner);
  ~TDataModule() override;

  // Reads the stored layout (EResNotFound "Resource %s not found" for a class below
  // TDataModule that has none) and fires OnCreate.
  virtual void AfterConstruction();
  void CreateNew() { createdNew_ = true; }

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

  static void Publish(TPublisher<TDataModule>& p);

 protected:
  // Fires OnDestroy while the whole module, with its subclass part, still exists.
  void BeforeDestruction() override;

 private:
  bool created_ = false;
  bool createdNew_ = false;
  Integer designLeft_ = 0, designTop_ = 0, designWidth_ = 0, designHeight_ = 0;
};

// Creates a data module of class T and builds it from its stored layout.
template <class T>
T* NewDataModule(TComponent* AOwner) {
  auto module = std::make_unique<T>(AOwner);
  module->AfterConstruction();
  return module.release();
}
