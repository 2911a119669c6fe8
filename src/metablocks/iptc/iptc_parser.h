#pragma once

#include "metablocks/decoded_block_parser.h"
#include "metablocks/iptc/dataset_list.h"
#include "paths/interfaces/format_interfaces.h"

namespace cux::metablocks::iptc {

/// A block of IPTC-IIM datasets. An element is a dataset number of the application record, its
/// indexes select occurrences, and every value is text.
class CuxIPTCParser : public Extended<DecodedBlockParser, CuxBaseIPTCBlockParsePrivate_i> {
 public:
  CuxIPTCParser();

  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result SetMinimumLength(u32 length) override;

 private:
  void Decode(ByteView bytes) override { datasets_ = DatasetList::Decode(bytes); }
  Bytes Encode() const override { return datasets_.Encode(); }
  u64 EncodedSize() const override { return datasets_.EncodedSize(); }
  ByteView NewBlock() const override { return DatasetList::EmptyIptcBlock(); }
  u64 WrittenSize() const override;

  std::optional<u64> PartCount(u32 key) const override;
  std::vector<u32> ListedKeys() const override { return datasets_.Numbers(); }
  void GetElement(u32 key, const Selectors& selectors, CuxVariant_i& out) const override;
  void RemoveElement(u32 key, const Selectors& selectors) override;
  void CheckValueType(CuxVariant_i& value) const override;
  void SetElement(u32 key, const Selectors& selectors, CuxVariant_i& value) override;

  DatasetList datasets_;
};

}  // namespace cux::metablocks::iptc
