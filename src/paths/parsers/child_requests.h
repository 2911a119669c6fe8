#pragma once

#include <optional>

#include "paths/changes/placement.h"
#include "paths/interfaces/parser_interfaces.h"
#include "runtime/io/stream_io.h"
#include "runtime/object/boundary.h"
#include "runtime/value/values.h"

// What a host does with the parser of something that it carries. Only the two Init functions return
// the parser's code, since a host may keep as bytes what the parser refuses; the others fail with
// it.

namespace cux {

/// Binds a block to `extent`, whose offset counts from `base`.
inline Result InitAt(Block& block, CuxStream_i& stream, u64 base, Extent extent,
                     ByteOrder order = kLittleEndian) {
  SeekTo(stream, base + extent.offset);
  return block.Init(&stream, order, base, Narrow<u32>(extent.length));
}

/// Binds a block to a stream that holds nothing else.
inline Result InitOnWhole(Block& block, CuxStream_i& stream, ByteOrder order = kLittleEndian) {
  return InitAt(block, stream, 0, {0, SizeOf(stream)}, order);
}

/// Opens a root on the file that takes `extent`, whose offset counts from `base`.
inline void OpenRootAt(HostedRoot& root, CuxStream_i& stream, u64 base, Extent extent) {
  Check(root.SetSize32(Narrow<u32>(extent.length)));
  SeekTo(stream, base + extent.offset);
  Check(root.Open(&stream, base));
}

inline bool ExistsIn(CuxBaseBlockParse_i& parser, CuxPathBlockList_i* path) {
  bool exists = false;
  Check(parser.ExistsAt(path, &exists));
  return exists;
}

inline bool ExistsIn(CuxBaseBlockParse_i& parser, const char16_t* path) {
  bool exists = false;
  Check(parser.Exists(path, &exists));
  return exists;
}

inline Ref<CuxVariant_i> ValueOfPath(CuxBaseBlockParse_i& parser, const char16_t* path) {
  Ref<CuxVariant_i> value = NewVariant();
  Check(parser.GetValue(path, value.Get()));
  return value;
}

/// Where a block or a hosted root has what `path` names, if it has it.
template <class Parser>
std::optional<u32> OffsetIn(Parser& parser, CuxPathBlockList_i* path) {
  u32 offset = 0;
  bool found = false;
  Check(parser.GetOffsetOf(path, &offset, &found));
  return found ? std::optional(offset) : std::nullopt;
}

}  // namespace cux
