/*
 * Hands the concrete field classes and the data source to the class registry in a single call.
 */
#include "platform/data/DataClasses.h"

#include "platform/components/ClassRegistry.h"
#include "platform/data/BinaryFields.h"
#include "platform/data/BlobFields.h"
#include "platform/data/BooleanField.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"

void RegisterDataClasses() {
  // The list is kept by hand, so a new streamable field class has to be added here. TBinaryField,
  // a base with a protected constructor, is not in it.
  RegisterClassesOf<TStringField, TWideStringField, TSmallintField, TIntegerField, TWordField, TAutoIncField,
                    TLargeintField, TFloatField, TCurrencyField, TBCDField, TBooleanField, TDateField, TTimeField,
                    TDateTimeField, TBytesField, TVarBytesField, TBlobField, TMemoField, TGraphicField,
                    TDataSource>();
}
