#pragma once

#include "movie/tree/box_parser.h"

// Which class serves which type of box.

namespace cux::movie {

/// The unbound node for a box inside a container. A 'free' box has none: it is the list's padding.
Ref<BoxNode> CreateNodeForType(u32 type, const BoxContext& context);

/// The unbound parser for the payload of a container.
Ref<BoxParser> NewParser(u32 type, const BoxContext& context);

/// An unbound node of one class.
template <class Node>
Ref<Node> NewNodeOf(const BoxContext& context) {
  Ref<Node> node = MakeObject<Node>();
  node->SetContext(context);
  return node;
}

/// The parser of a container's payload, if there is a container and it has that class of parser.
template <class Parser>
Parser* ParserOf(BoxNode* node) {
  return node ? dynamic_cast<Parser*>(node->ChildParser()) : nullptr;
}

}  // namespace cux::movie
