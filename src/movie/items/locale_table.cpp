/*
 * Loads a country or language table into memory, splits it into runs of codes and answers lookups
 * by entry number or by byte index. Parse must come first, as the lookups read only the loaded
 * bytes.
 */
#include "movie/items/locale_table.h"

#include <algorithm>

#include "movie/nodes/leaf_node.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

constexpr std::size_t kTableHeaderSize = 8;

}  // namespace

ByteView CuxAtomLocaleTableParser::EntryArea() const {
  // The minimum gives an empty area while no table is loaded.
  return ByteView(table_).subspan(std::min(kTableHeaderSize, table_.size()));
}

// The entries run to the end of the box, whatever the count says.
Result CuxAtomLocaleTableParser::Parse() {
  entries_.clear();
  if (payload_.length < kTableHeaderSize) return ParseResultBadFormat;
  table_ = ReadRange(*stream_, payload_.offset, payload_.length);
  // Copies of the item list share the table, and must not keep the file open.
  stream_.Reset();
  for (ByteReader reader(EntryArea(), kBigEndian, ParseResultBadFormat); reader.Left() != 0;) {
    const u64 count = reader.U16();
    // Each entry is a view into table_, so table_ must stay unchanged while entries_ is in use. A
    // count of 2 takes the next 4 bytes.
    entries_.push_back(reader.Take(count * sizeof(u16)));
  }
  return ResultOk;
}

Result CuxAtomLocaleTableParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (Removed()) return ParseResultNotFound;
    Address address;
    if (BlockInfo_i* own = PreviousElement(Required(path))) address.indexes = IndexesOf(*own);
    return GetBytesAt(EntryArea(), address, VariantType::Undefined, out);
  });
}

Result CuxAtomLocaleTableParser::GetCode(u32 number, CuxVariant_i* codes) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(codes);
    // Entries are numbered from 1. Any other number succeeds and leaves the output untouched.
    if (number == 0 || number > entries_.size()) return;
    DecodeArray(VariantType::Short, entries_[number - 1], kBigEndian, out);
  });
}

std::optional<u64> CuxAtomLocaleTableParser::Locate(CuxPathBlockList_i* path) {
  const std::optional<u64> table = BoxParser::Locate(path);
  // The header is skipped so that the place found agrees with GetValueAt, whose bytes start at the
  // first entry.
  return table ? std::optional(*table + kTableHeaderSize) : std::nullopt;
}

Ref<BoxNode> CuxAtomLocaleTableNode::NewOfKind() { return MakeObject<CuxAtomNode>(); }

}  // namespace cux::movie
