#pragma once

#include "zrw/records/entry_node.h"

namespace cux::zrw {

/// A text that is written in the ANSI code page, and read as UTF-8 where it is that.
class CuxRecordEntryOSdefaultStrNode final : public CuxRecordEntryNode {
 public:
  using CuxRecordEntryNode::CuxRecordEntryNode;

 private:
  std::u16string DecodeText(std::string_view bytes) const override;
  Bytes VariantToFileBytes(CuxVariant_i& value) const override;
};

}  // namespace cux::zrw
