#include "movie/classes.h"

#include "movie/fields/layouts.h"
#include "movie/hosted/thumbnail_node.h"
#include "movie/hosted/xmp_node.h"
#include "movie/items/item_list_node.h"
#include "movie/items/key_node.h"
#include "movie/items/locale_table.h"
#include "movie/items/meta_parser.h"
#include "movie/lists/moov_parser.h"
#include "movie/lists/thumbnail_list_parser.h"
#include "movie/lists/uuid_parser.h"
#include "movie/roots/avi_parser.h"
#include "movie/roots/mov_parser.h"

namespace cux {

ClassTable MovieClasses() {
  using namespace movie;
  static constexpr ClassRow kRows[] = {
      PublicClass<CuxMovParser>(ClassId::MovParser),
      PublicClass<CuxMp4Parser>(ClassId::Mp4Parser),
      PublicClass<CuxAviParser>(ClassId::AviParser),
      PublicClass<CuxAtomBlockParser>(ClassId::AtomBlockParser),
      PublicClass<CuxAtomMoovBlockParser>(ClassId::AtomMoovBlockParser),
      PublicClass<CuxAtomUuidBlockParser>(ClassId::AtomUuidBlockParser),
      PublicClass<CuxAtomPaddingBlockParser>(ClassId::AtomPaddingBlockParser),
      PublicClass<CuxAtomMetaBlockParser>(ClassId::AtomMetaBlockParser),
      PublicClass<CuxAtomKeysBlockParser>(ClassId::AtomKeysBlockParser),
      PublicClass<CuxAtomItemListBlockParser>(ClassId::AtomItemListBlockParser),
      PublicClass<CuxAtomLocaleTableParser>(ClassId::AtomLocaleTableParser),
      PublicClass<CuxAtomManuBlockParser>(ClassId::AtomManuBlockParser),
      PublicClass<CuxAtomModlBlockParser>(ClassId::AtomModlBlockParser),
      PublicClass<CuxAtomCprtBlockParser>(ClassId::AtomCprtBlockParser),
      PublicClass<CuxAtomAuthBlockParser>(ClassId::AtomAuthBlockParser),
      PublicClass<CuxAtomUratBlockParser>(ClassId::AtomUratBlockParser),
      PublicClass<CuxAtomLociBlockParser>(ClassId::AtomLociBlockParser),
      PublicClass<CuxAtomZLFBBlockParser>(ClassId::AtomZLFBBlockParser),
      PublicClass<CuxAtomZLLGBlockParser>(ClassId::AtomZLLGBlockParser),
      InternalClass<CuxAtomNode>(ClassId::AtomNode),
      InternalClass<CuxAtomBlockNode>(ClassId::AtomBlockNode),
      InternalClass<CuxAtomFreeNode>(ClassId::AtomFreeNode),
      InternalClass<CuxAtomTHMNode>(ClassId::AtomTHMNode),
      InternalClass<CuxAtomXMPNode>(ClassId::AtomXMPNode),
      InternalClass<CuxAtomMdtaNode>(ClassId::AtomMdtaNode),
      InternalClass<CuxAtomLocaleTableNode>(ClassId::AtomLocaleTableNode),
      InternalClass<CuxAtomItemListBlockNode>(ClassId::AtomItemListBlockNode),
      InternalClass<CuxAtomItemListStructureNode>(ClassId::AtomItemListStructureNode),
      InternalClass<CuxAtomItemListDataNode>(ClassId::AtomItemListDataNode),
  };
  return kRows;
}

}  // namespace cux
