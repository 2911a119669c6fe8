#pragma once

#include <string>
#include <vector>

#include "runtime/io/byte_order.h"

namespace cux::metablocks::iptc {

/// The datasets of an IPTC-IIM block in file order. Only those of the application record are
/// reached by number; the other records are carried along.
class DatasetList {
 public:
  /// Zero bytes may follow the last dataset; anything else fails with ParseResultBadData.
  static DatasetList Decode(ByteView bytes);
  /// A block that declares UTF-8 and holds nothing but its record version.
  static ByteView EmptyIptcBlock();

  Bytes Encode() const;
  u64 EncodedSize() const;

  /// The numbers in use, ascending.
  std::vector<u32> Numbers() const;
  u64 Count(u8 number) const;
  std::vector<std::string> Values(u8 number) const;
  /// Makes `values` the occurrences of a dataset, where the present ones stand.
  void Assign(u8 number, std::vector<std::string> values);

  /// A value as text, up to its first NUL.
  std::u16string TextOf(std::string_view value) const;
  /// Converts the texts and declares the character set, unless the block is in UTF-8 already.
  void ConvertToUtf8();

 private:
  struct Dataset {
    /// The bytes in front of the value.
    u64 HeaderSize() const;
    void SetValue(std::string new_value);

    u16 tag = 0;  ///< The record in the high byte, the number in the low.
    u8 extended_length_size = 0;
    std::string value;
  };

  static Dataset ReadDataset(ByteReader& reader);
  void AssignTag(u16 tag, std::vector<std::string> values);
  /// Behind the last occurrence, or else in front of the first higher tag.
  std::size_t InsertionPoint(u16 tag) const;
  bool IsUtf8(std::string_view value) const;

  std::vector<Dataset> datasets_;
  bool declares_utf8_ = false;
};

}  // namespace cux::metablocks::iptc
