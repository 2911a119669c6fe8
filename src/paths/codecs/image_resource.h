#pragma once

#include <optional>

#include "runtime/io/byte_order.h"

// One record of a run of image resources, as TIFF tag 0x8649 and a JPEG's APP13 segment hold them:
// signature, id, name, data size and data, with name and data each padded to an even size.

namespace cux {

constexpr u32 kImageResourceSignature = FourCC("8BIM");
/// The resource whose data is a block of IPTC datasets.
constexpr u16 kIptcResourceId = 0x0404;

/// All of a record that stands in front of its data.
struct ImageResourceHeader {
  /// The size with an empty name.
  static constexpr u32 kMinSize = 12;

  /// Takes a header from a big-endian reader. The signature is not examined.
  static ImageResourceHeader Read(ByteReader& reader);

  /// The header that `bytes` start with, if they hold all of it.
  static std::optional<ImageResourceHeader> Peek(ByteView bytes);

  void AppendTo(Bytes& out) const;

  u32 Size() const;
  /// The number of zero bytes, 0 or 1, that follow the data.
  u32 DataPadding() const { return data_size % 2; }
  /// Header, data and padding.
  u64 RecordSize() const { return u64{Size()} + data_size + DataPadding(); }

  u32 signature = kImageResourceSignature;
  u16 id = 0;
  Bytes name;  ///< At most 255 bytes.
  u32 data_size = 0;
};

}  // namespace cux
