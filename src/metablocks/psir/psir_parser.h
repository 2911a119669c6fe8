#pragma once

#include "metablocks/decoded_block_parser.h"
#include "metablocks/psir/resource_list.h"
#include "paths/interfaces/format_interfaces.h"

namespace cux::metablocks::psir {

/// A block of image resources. An element is a resource id, and its indexes select bytes. Any
/// resource can be read or removed; only the editable ones are listed and set.
class CuxPSIRParser : public Extended<DecodedBlockParser, CuxBasePSIRBlockParsePrivate_i> {
 public:
  CuxPSIRParser();

  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result SetMinimumLength(u32 length) override;

 private:
  void Decode(ByteView bytes) override { resources_ = ResourceList::Decode(bytes); }
  Bytes Encode() const override { return resources_.Encode(); }
  u64 EncodedSize() const override { return resources_.EncodedSize(); }

  std::optional<u64> PartCount(u32 key) const override;
  std::vector<u32> ListedKeys() const override;
  void GetElement(u32 key, const Selectors& selectors, CuxVariant_i& out) const override;
  void RemoveElement(u32 key, const Selectors& selectors) override;
  void CheckValueType(CuxVariant_i& value) const override;
  void SetElement(u32 key, const Selectors& selectors, CuxVariant_i& value) override;

  ResourceList resources_;
};

}  // namespace cux::metablocks::psir
