#pragma once

#include "movie/nodes/container_node.h"

namespace cux::movie {

/// A 'ctry' or 'lang' table: version, flags and a count, then entries that are each a counted run
/// of 16-bit codes. It reads as the bytes of its entries and never changes.
class CuxAtomLocaleTableParser : public Extended<RelayingBoxParser, LocaleTable> {
 public:
  /// Picks bytes by the indexes of the element in front of the cursor, which named the table.
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result GetCode(u32 number, CuxVariant_i* codes) override;

  std::optional<u64> Locate(CuxPathBlockList_i* path) override;

 protected:
  Result Parse() override;
  u64 NewSize() override { return table_.size(); }
  void WritePayload(const Sink& sink) override { WriteExact(sink.stream, table_); }
  Ref<BoxParser> NewOfKind() override { return MakeObject<CuxAtomLocaleTableParser>(); }

 private:
  ByteView EntryArea() const;

  Bytes table_;
  /// The codes of each entry, inside `table_`.
  std::vector<ByteView> entries_;
};

/// The box of such a table.
class CuxAtomLocaleTableNode : public CuxAtomBlockNode {
 public:
  Result Get(const Address& address, CuxVariant_i& value) override {
    return ChildParser()->GetValueAt(address.path, &value);
  }
  Result Set(const Address&, CuxVariant_i&, u64) override { return ParseResultNotImplemented; }
  Result Erase(const Address&, u64) override { return ParseResultNotImplemented; }
  Result List(const Address&, CuxVariant_i&) override { return ParseResultNotImplemented; }
  bool Has(const Address& address) override { return !address.GoesBelow(); }

 protected:
  /// A copy is plain bytes.
  Ref<BoxNode> NewOfKind() override;
};

}  // namespace cux::movie
