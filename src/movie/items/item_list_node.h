#pragma once

#include "movie/items/item_list_parser.h"
#include "movie/nodes/container_node.h"

namespace cux::movie {

/// The 'ilst' box. It hands the locale tables to each parser that it comes to have.
class CuxAtomItemListBlockNode
    : public Extended<CuxAtomBlockNode, CuxBaseAtomItemListBlockNodePrivate_i> {
 public:
  using IdentityFace = CuxBaseAtomItemListBlockNodePrivate_i;

  Result InitWithLocale(u32 size_field, u32 type, CuxStream_i* stream, LocaleTable* countries,
                        LocaleTable* languages) override;
  Result SetLocaleTables(LocaleTable* countries, LocaleTable* languages) override;

 protected:
  Ref<BoxParser> CreateChildParser() override;
  Ref<BoxNode> NewOfKind() override;

 private:
  LocaleTables tables_;
};

}  // namespace cux::movie
