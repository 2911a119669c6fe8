#pragma once

#include "runtime/types.h"

// The records that make up the value of the MP Entry tag, as CIPA DC-007 lays them out.

namespace cux::jpeg {

constexpr u32 kMpRecordSize = 16;

constexpr u32 kMpAttributeAt = 0;
constexpr u32 kMpSizeAt = 4;
constexpr u32 kMpOffsetAt = 8;
constexpr u32 kMpDependent1At = 12;
constexpr u32 kMpDependent2At = 14;

}  // namespace cux::jpeg
