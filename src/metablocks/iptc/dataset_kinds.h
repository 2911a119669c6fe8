#pragma once

#include "runtime/types.h"

namespace cux::metablocks::iptc {

/// What the IIM standard says of a dataset of the application record.
enum class DatasetKind : u8 { Unknown, Text, RepeatableText, Binary };

DatasetKind KindOfDataset(u8 number);

}  // namespace cux::metablocks::iptc
