#pragma once

#include "cux/ref.h"
#include "cux/stream.h"
#include "cux/variant.h"
#include "runtime/types.h"

// The store in which a file is rebuilt before any byte of its target changes.

namespace cux {

enum class WorkStreamKind : u32 { Memory = 0x20000001, TemporaryFile = 0x20000002 };

/// Memory below the threshold, which is 200 MiB when null. A threshold that is neither a Long nor a
/// ULongLong fails with ParseResultBadValueType.
WorkStreamKind ChooseWorkStreamKind(u64 size, CuxVariant_i* threshold);

/// A store at position 0: `size` zero bytes in memory, or an empty file that no folder lists and
/// that goes with the stream. Either grows when it is written beyond its end.
Ref<CuxStream_i> CreateWorkStream(WorkStreamKind kind, u64 size);

}  // namespace cux
