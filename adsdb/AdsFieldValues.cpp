/*
 * Calls the shared EncodeField with the dataset as untyped context; the handler casts it back, so
 * a refused value is raised with that dataset's name.
 */
#include "adsdb/AdsFieldValues.h"

#include "adsdb/AdsError.h"

namespace detail {

void EncodeField(const TAdsDataSet* dataSet, const TACEFieldDef& def, TFieldType fieldType, const void* data, Byte* raw,
                 UNSIGNED16 tableType, bool emptyTextZeros) {
  EncodeField(
      def, fieldType, data, raw, tableType, emptyTextZeros,
      [](const void* context, const String& message) {
        RaiseAdsError(static_cast<const TAdsDataSet*>(context), message);
      },
      dataSet);
}

}  // namespace detail
