// The engine record image and the field data, as the database layer uses them: the shared
// conversions, with values a field cannot hold refused as the layer's own error.
#pragma once

#include "platform/dbtables/EngineFieldValues.h"

class TAdsDataSet;

namespace detail {

// EncodeField raising EADSDatabaseError (code 5121, prefixed with the dataset's name).
void EncodeField(const TAdsDataSet* dataSet, const TACEFieldDef& def, TFieldType fieldType, const void* data, Byte* raw,
                 UNSIGNED16 tableType, bool emptyTextZeros);

}  // namespace detail
