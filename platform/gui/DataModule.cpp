/*
 * Keeps a data module listed in Screen from constructor to destructor and ties OnCreate and
 * OnDestroy to its life. The constructor only lists the module; AfterConstruction, which
 * NewDataModule calls next, reads the stored layout and sets created_, and BeforeDestruction fires
 * OnDestroy only when that flag is set.
 */
#include "platform/gui/DataModule.h"

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) { Screen->AddDataModule(this); }

void TDataModule::BeforeDestruction() {
  TComponent::BeforeDestruction();
  if (created_) {
    try {
      OnDestroy.CallIfAssigned(this);
    } catch (...) {
      // An exception from the handler goes to Application, so it cannot break off the destruction.
      Application->HandleException(std::current_exception());
    }
  }
}

TDataModule::~TDataModule() {
  Destroying();
  Screen->RemoveDataModule(this);
}

void TDataModule::Publish(TPublisher<TDataModule>& p) {
  // Where the designer showed the module; kept so layouts read and write unchanged.
  p.Property("Left", &TDataModule::designLeft_).NoDefault();
  p.Property("Top", &TDataModule::designTop_).NoDefault();
  p.Property("Width", &TDataModule::designWidth_).NoDefault();
  p.Property("Height", &TDataModule::designHeight_).NoDefault();
  p.Property("OldCreateOrder", [](TDataModule&) { return false; }, [](TDataModule&, bool) {}).Stored(false);
  p.Property("OnCreate", &TDataModule::OnCreate);
  p.Property("OnDestroy", &TDataModule::OnDestroy);
}

void TDataModule::AfterConstruction() {
  if (!createdNew_ && ClassType() != TDataModule::StaticClass()) {
    if (!InitInheritedComponent(this, TDataModule::StaticClass()))
      throw EResNotFound("Resource " + ClassName() + " not found");
  }
  // Set after the layout has loaded but before OnCreate, so a handler that throws does not cancel
  // the later OnDestroy.
  created_ = true;
  OnCreate.CallIfAssigned(this);
}

void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->HasParent() && c->Owner() == Root) Proc(c);
  }
}
