// What a query view asks of the link dialog, the form registered for
// TdaCustomLinkDataViewDialog: the foundation that holds that class cannot name queries, so the
// concrete dialog implements this as well and the view reaches it through a cast.
#pragma once

#include <vector>

class TdaSQL;

class IdaLinkDataViewDialog {
 public:
  virtual ~IdaLinkDataViewDialog() = default;
  // The candidate masters' queries; call SetDetailSQL first.
  virtual void SetMasterSQLList(const std::vector<TdaSQL*>& aList) = 0;
  // Modal; true on OK.
  virtual bool Execute() = 0;
  virtual void SetDetailSQL(TdaSQL* aSQL) = 0;
  virtual TdaSQL* GetMasterSQL() const = 0;
};
