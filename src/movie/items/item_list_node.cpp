/*
 * Keeps the locale tables for a list box and passes them on to its parser. A parser that exists
 * gets new tables at once, and one created later takes them from the node.
 */
#include "movie/items/item_list_node.h"

#include "movie/tree/box_types.h"

namespace cux::movie {

Result CuxAtomItemListBlockNode::InitWithLocale(u32 size_field, u32 type, CuxStream_i* stream,
                                                LocaleTable* countries, LocaleTable* languages) {
  // The tables are set before Init, so that a parser created from then on gets them.
  tables_ = {countries, languages};
  return Init(size_field, type, stream);
}

Result CuxAtomItemListBlockNode::SetLocaleTables(LocaleTable* countries, LocaleTable* languages) {
  tables_ = {countries, languages};
  if (auto* list = ParserOf<CuxAtomItemListBlockParser>(this)) list->UseTables(tables_);
  return ResultOk;
}

Ref<BoxParser> CuxAtomItemListBlockNode::CreateChildParser() {
  Ref<CuxAtomItemListBlockParser> list = MakeObject<CuxAtomItemListBlockParser>();
  list->UseTables(tables_);
  return list;
}

Ref<BoxNode> CuxAtomItemListBlockNode::NewOfKind() {
  Ref<CuxAtomItemListBlockNode> copy = MakeObject<CuxAtomItemListBlockNode>();
  // Without this the copy's parsers would have no tables to match locales with.
  copy->tables_ = tables_;
  return copy;
}

}  // namespace cux::movie
