/*
 * Maps a box type to the classes that serve it, through one constant table. A row holds two
 * factory functions, one for the node inside a container and one for the parser of the payload.
 * Both public functions look up the row, create the object and give it its context, but leave it
 * unbound, so the caller still has to attach or create it.
 */
#include "movie/tree/box_types.h"

#include <algorithm>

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

namespace cux::movie {
namespace {

// Each instantiation is a plain function pointer, which lets the rows be constexpr; no object
// exists until a row's function is called.
template <class Base, class T>
Ref<Base> Make() {
  return MakeObject<T>();
}

struct BoxType {
  u32 type;
  Ref<BoxNode> (*new_node)();
  Ref<BoxParser> (*new_parser)();
};

// A leaf row names a parser too, so NewParser has an answer for every type.
template <class Node>
constexpr BoxType Leaf(u32 type) {
  return {type, &Make<BoxNode, Node>, &Make<BoxParser, CuxAtomBlockParser>};
}

template <class Parser, class Node = CuxAtomBlockNode>
constexpr BoxType Container(u32 type) {
  return {type, &Make<BoxNode, Node>, &Make<BoxParser, Parser>};
}

// Stands in for types without a row. Its 0 is never matched, as the row is not part of the table
// that is searched.
constexpr BoxType kOtherBox = Leaf<CuxAtomNode>(0);

constexpr BoxType kBoxTypes[] = {
    // Only the root opens a 'moov' box.
    Container<CuxAtomMoovBlockParser, CuxAtomNode>(Key::Moov),
    Container<CuxAtomBlockParser>(Key::Udta),
    Container<CuxAtomBlockParser>(Key::ZLOP),
    Container<CuxAtomUuidBlockParser>(Key::Uuid),
    Container<CuxAtomPaddingBlockParser>(Key::ZLTH),
    Leaf<CuxAtomTHMNode>(Key::ZLDA),
    Leaf<CuxAtomXMPNode>(Key::XmpBox),

    Container<CuxAtomMetaBlockParser>(Key::Meta),
    Container<CuxAtomKeysBlockParser>(Key::Keys),
    Container<CuxAtomItemListBlockParser, CuxAtomItemListBlockNode>(Key::Ilst),
    Container<CuxAtomLocaleTableParser, CuxAtomLocaleTableNode>(Key::Ctry),
    Container<CuxAtomLocaleTableParser, CuxAtomLocaleTableNode>(Key::Lang),
    Leaf<CuxAtomMdtaNode>(Key::Mdta),
    Leaf<CuxAtomItemListDataNode>(Key::Data),

    Container<CuxAtomManuBlockParser>(Key::Manu),
    Container<CuxAtomModlBlockParser>(Key::Modl),
    Container<CuxAtomCprtBlockParser>(Key::Cprt),
    Container<CuxAtomAuthBlockParser>(Key::Auth),
    Container<CuxAtomUratBlockParser>(Key::Urat),
    Container<CuxAtomLociBlockParser>(Key::Loci),
    Container<CuxAtomZLFBBlockParser>(Key::ZLFB),
    Container<CuxAtomZLLGBlockParser>(Key::ZLLG),
};

// The first match wins, so a second row for the same type would have no effect.
const BoxType& RowOf(u32 type) {
  const BoxType* row = std::ranges::find(kBoxTypes, type, &BoxType::type);
  return row == std::end(kBoxTypes) ? kOtherBox : *row;
}

}  // namespace

Ref<BoxNode> CreateNodeForType(u32 type, const BoxContext& context) {
  // Outside QuickTime a 'meta' box has another layout.
  const bool opaque = type == Key::Meta && FormatFamily(context.format_code) != kFormatMov;
  // An opaque 'meta' box gets the same node class as an unlisted type. The node learns its type
  // only when it is attached or created.
  Ref<BoxNode> node = (opaque ? kOtherBox : RowOf(type)).new_node();
  node->SetContext(context);
  return node;
}

Ref<BoxParser> NewParser(u32 type, const BoxContext& context) {
  Ref<BoxParser> parser = RowOf(type).new_parser();
  parser->SetContext(context);
  // Padding is made resizable for 'meta' in every format, but for 'udta' only in the MP4 family.
  if (type == Key::Meta || (type == Key::Udta && FormatFamily(context.format_code) == kFormatMp4)) {
    Check(parser->SetPaddingFlags(kPaddingResizable));
  }
  return parser;
}

}  // namespace cux::movie
