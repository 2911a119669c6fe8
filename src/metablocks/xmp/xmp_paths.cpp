// The requests on a packet's properties.

#include "metablocks/xmp/extended.h"
#include "metablocks/xmp/leaf_values.h"
#include "metablocks/xmp/listing.h"
#include "metablocks/xmp/node_copy.h"
#include "metablocks/xmp/object_merge.h"
#include "metablocks/xmp/xmp_parser.h"
#include "paths/parsers/answers.h"
#include "runtime/object/class_table.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::metablocks::xmp {
namespace {

/// Where the path starts in a text: behind the option prefix, if there is one.
std::size_t PathStart(std::u16string_view text) {
  // The searches are nested so that a comma inside the brackets is passed over. In "@[a],/x" they
  // find 0, then 3, then 4, and the path starts at 5. Without "@[" each search starts from npos
  // and fails in turn, which gives 0.
  const std::size_t comma = text.find(u',', text.find(u']', text.find(u"@[")));
  return comma == std::u16string_view::npos ? 0 : comma + 1;
}

/// No other class answers the private interface.
CuxXMPParser& ParserBehind(CuxBaseXMPBlockParsePrivate_i& face) {
  return static_cast<CuxXMPParser&>(face);
}

std::vector<Ref<CuxUnknown_i>> ObjectsOf(CuxVariant_i& value) {
  // A single object is treated as an array of one, so callers handle both alike.
  if (!ShapeOf(value).is_array) return {ObjectOf<CuxUnknown_i>(value)};
  CuxUnknown_i* const* objects = nullptr;
  u32 count = 0;
  Check(value.GetObjectArray(&objects, &count));
  return {objects, objects + count};
}

/// XML has no U+FFFE and U+FFFF. The toolkit takes them, and then refuses, and prints, when it
/// reads the packet that it wrote.
bool IsXmlText(std::u16string_view text) {
  return text.find_first_of(u"\uFFFE\uFFFF") == std::u16string_view::npos;
}

bool HoldsXmlTexts(CuxVariant_i& value, const Target& target) {
  const std::vector<std::u16string_view> texts = TextsOf(value);
  // One bad text refuses the whole array, and the language named in the path is held to the same
  // rule.
  return std::ranges::all_of(texts, IsXmlText) && IsXmlText(FromUtf8Text(target.Language()));
}

}  // namespace

Result CuxXMPParser::SetBasePath(const char* path) {
  // The base goes in front of text paths only. The methods that take a parsed path expect it to
  // hold the base already.
  return ParserBoundary([&] { base_path_ = FromUtf8Text(&Required(path)); });
}

Ref<CuxPathBlockList_i> CuxXMPParser::ParseText(const char16_t* text) {
  Require(text != nullptr, ParseResultNullArgument);
  // That the parser is not open comes before any fault of the text.
  if (!parsed_) return ParsedPath(u"/", format_code_, PathContext::Xmp);
  if (base_path_.empty()) return ParsedPath(text, format_code_, PathContext::Xmp);
  std::u16string whole = text;
  // The option prefix has to stay in front, so the base goes in behind it: with the base "/p",
  // "@[a],/x" becomes "@[a],/p/x".
  whole.insert(PathStart(whole), base_path_);
  return ParsedPath(whole.c_str(), format_code_, PathContext::Xmp);
}

bool CuxXMPParser::IsOwnEmptyNode(const Steps& steps) {
  // The empty text parses to the base path alone, so a path with as many steps as the base means
  // the node itself, and a longer one means something below it. A parser without a base path
  // answers false before its properties are asked for.
  return !base_path_.empty() && Properties().IsEmpty() &&
         steps.size() == StepsOf(*ParseText(u"")).size();
}

Result CuxXMPParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    Steps steps = StepsOf(Required(path));
    const Model& model = Properties();
    if (flags_.removed) return ParseResultNotFound;
    if (steps.empty() || IsOwnEmptyNode(steps)) {
      // The whole packet is answered as a clone, so edits to the answer do not reach this parser.
      SetObject(out, *CloneAs(ClassId::XMPParser));
      return ResultOk;
    }
    const Target target(model, std::move(steps));
    if (!target.IsPresent()) return ParseResultNotFound;
    bool composite = false;
    // Sets composite for a node that cannot be answered as text; the caller then gets a parser on
    // a copy of that node instead.
    const Result result = GetLeafText(model, target, out, composite);
    if (composite) SetObject(out, *CreateSubtreeParser(target));
    return result;
  });
}

Ref<CuxXMPParser> CuxXMPParser::CreateSubtreeParser(const Target& target) {
  Subtree subtree = CopySubtree(Properties(), target);
  Ref<CuxXMPParser> parser = MakeObject<CuxXMPParser>();
  parser->packet_ = Packet(std::move(subtree.model));
  parser->base_path_ = std::move(subtree.base_path);
  // The new packet's own size becomes the settled one, so only later edits can count as a change
  // of size.
  parser->placement_.length = parser->settled_size_ = parser->packet_.ReservedSize();
  // There is no stream to load from, so the parser is declared open here; otherwise Properties
  // would refuse.
  parser->parsed_ = true;
  return parser;
}

Result CuxXMPParser::SetValue(const char16_t* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    if (!path || !value) return ParseResultNullArgument;
    // Must come before the base class parses the text: for an unopened parser ParseText ignores
    // the text and returns the path "/", so the value would miss its target.
    EnsureMeta();
    return FixedOrderBlockParser::SetValue(path, value);
  });
}

Result CuxXMPParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    const VariantType type = ShapeOf(Required(value)).type;
    Steps steps = StepsOf(Required(path));
    EnsureMeta();
    if (flags_.removed) return ParseResultNotFound;
    if (steps.empty()) return ParseResultUnexpectedClass;
    const Target target(Properties(), std::move(steps));
    if (target.Status() == XmpPathStatus::UnknownPrefix) return ParseResultNotFound;
    // With this option in the path, a value may only replace a leaf that exists. The check comes
    // after the one for an unknown prefix, which is reported as not found either way.
    if (ReadOptionFlag(path) && !LeafExists(Properties(), target)) {
      return ParseResultNotCreated;
    }
    if (!target.IsSettable()) return ParseResultNotFound;
    if (type == VariantType::Text) {
      // Checked before Edit, so a refused text changes neither the model nor the modified flag.
      if (!HoldsXmlTexts(*value, target)) return ParseResultBadData;
      Edit([&](Model& model) { SetLeafText(model, target, *value); });
    } else if (type == VariantType::Object) {
      SetFromObjectValue(target, *value);
    } else {
      return ParseResultBadValueType;
    }
    return ResultOk;
  });
}

void CuxXMPParser::SetFromObjectValue(const Target& target, CuxVariant_i& value) {
  std::vector<Ref<CuxUnknown_i>> objects = ObjectsOf(value);
  // A parser that is set into itself is read from a copy, which the edit does not change.
  for (Ref<CuxUnknown_i>& object : objects) {
    // Required also refuses a null entry of the array, before any edit.
    if (!IsSameObject(Required(object.Get()), *this)) continue;
    const Ref<CuxXMPParser> copy = MakeObject<CuxXMPParser>();
    copy->packet_ = Packet(packet_.Unpadded());
    // With the same base path, the copy's "/" leads to the same node as this parser's would.
    copy->base_path_ = base_path_;
    copy->parsed_ = true;
    object = Query<CuxUnknown_i>(*copy);
  }
  // A merge holds its source as a plain pointer, and the source's nodes are read only during the
  // edit. The objects vector keeps the sources alive until then, so it must outlive the merges.
  std::vector<ObjectMerge> merges;
  merges.reserve(objects.size());
  for (const Ref<CuxUnknown_i>& object : objects) {
    merges.push_back(ReadSubtreeObject(*object, target.AllSteps()));
  }
  Edit([&](Model& model) {
    // Done once, ahead of the loop, so that no object wipes out what the one before it brought. An
    // empty array therefore only strips the children of an existing node.
    if (LeafExists(model, target)) RemoveChildren(model, target);
    for (const ObjectMerge& merge : merges) {
      if (merge.source) {
        MergeModelChildren(merge.source->Properties(), merge.from, model, target.AllSteps());
      } else {
        SetListedTexts(model, merge.texts);
      }
    }
  });
}

CuxXMPParser::ObjectMerge CuxXMPParser::ReadSubtreeObject(CuxUnknown_i& object, const Steps& to) {
  // Paths cannot reach all of a packet, qualifiers for one, so nodes are copied where they can be.
  if (const auto face = TryQuery<CuxBaseXMPBlockParsePrivate_i>(object)) {
    CuxXMPParser& source = ParserBehind(*face);
    Require(!source.flags_.removed, ParseResultNotFound);
    // The text "/" leads to the source's own starting node, base path included. A source that was
    // never opened is refused by Properties on the next line.
    Steps from = StepsOf(*source.ParseText(u"/"));
    if (TakesModelChildren(source.Properties(), from, to)) return {&source, std::move(from), {}};
  }
  // Taken for any other class of parser, and for an XMP parser whose nodes cannot be taken over
  // directly. The texts are read now, for the steps of the destination.
  return {nullptr, {}, ReadListedTexts(*Query<CuxBaseBlockParse_i>(object), to)};
}

Result CuxXMPParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    Steps steps = StepsOf(Required(path));
    if (!parsed_) return ParseResultNotOpened;
    if (flags_.removed) return ParseResultNotFound;
    if (steps.empty()) {
      // Only the flag is set and the model keeps its properties. From here on, reads and edits by
      // path answer as if nothing were there.
      flags_.MarkRemoved();
      return ResultOk;
    }
    const Target target(Properties(), std::move(steps));
    if (!target.IsPresent()) return ParseResultNotFound;
    Edit([&](Model& model) { RemoveLeaf(model, target); });
    // Set only after the edit succeeded. GetModifiedFlags reports it as a removal, while
    // flags_.removed stays reserved for the packet as a whole.
    element_removed_ = true;
    return ResultOk;
  });
}

Result CuxXMPParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    Steps steps = StepsOf(Required(path));
    const Model& model = Properties();
    if (flags_.removed) return ParseResultNotFound;
    if (steps.empty() || IsOwnEmptyNode(steps)) return SetNames(out, ListProperties(model));
    const Target target(model, std::move(steps));
    if (!target.IsPresent()) return ParseResultNotFound;
    Names listed;
    const Result result = ListChildren(model, target, listed);
    // On failure the names of the caller stay untouched.
    return Failed(result) ? result : SetNames(out, listed);
  });
}

Result CuxXMPParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    // Set first, so the caller has a definite answer even when a later step throws.
    Required(exists) = false;
    Steps steps = StepsOf(Required(path));
    const Model& model = Properties();
    if (flags_.removed || steps.empty()) {
      *exists = !flags_.removed;
      return ResultOk;
    }
    const Target target(model, std::move(steps));
    *exists = LeafExists(model, target);
    // An unknown prefix is an error, while a known name that is absent is a success with the
    // answer false.
    return target.Status() == XmpPathStatus::UnknownPrefix ? ParseResultNotFound : ResultOk;
  });
}

Result CuxXMPParser::MergeExtended(CuxBaseXMPBlockParsePrivate_i* extended) {
  return ParserBoundary([&] {
    CuxXMPParser& extension = ParserBehind(Required(extended));
    Require(extended != this, ParseResultInvalidRequest);
    // Only this parser is opened on demand; the extension must be open already, or Properties
    // refuses it.
    EnsureMeta();
    const Model& source = extension.Properties();
    Edit([&](Model& model) {
      // A prefix that only the extension declares means there what it means in the extension.
      model.DeclareMissing(source.Declared());
      // Has to precede the copying: the toolkit could otherwise merge an alias from the extension
      // with the property it stands for.
      model.KeepNamesApart(source.KeptNames());
      for (const Child& property : source.Properties()) {
        CopyTree(source, property.address, model, property.address);
      }
    });
  });
}

Result CuxXMPParser::MoveToExtended(CuxBaseXMPBlockParsePrivate_i* extended, u32 limit) {
  return ParserBoundary([&] {
    CuxXMPParser& receiver = ParserBehind(Required(extended));
    Require(extended != this, ParseResultInvalidRequest);
    EnsureMeta();
    // Both sides are opened before anything is chosen, so a packet that cannot be read stops the
    // move while both are unchanged.
    receiver.EnsureMeta();
    const std::vector<Address> nodes = NodesToMove(packet_, limit);
    // Measured as the toolkit writes what is left, it must be written so.
    if (!nodes.empty()) packet_.RewriteWhole();
    // Copying comes before deleting, so if a copy fails, this packet still holds all of its
    // properties.
    receiver.Edit([&](Model& model) {
      // So that the extension names what it takes under the prefixes of this packet.
      model.DeclareMissing(Properties().Declared());
      model.KeepNamesApart(Properties().KeptNames());
      for (const Address& node : nodes) CopyTree(Properties(), node, model, node);
    });
    Edit([&](Model& model) {
      for (const Address& node : nodes) model.Delete(node);
    });
    // Joined with the earlier state, so a move that takes nothing does not hide a previous
    // removal.
    element_removed_ |= !nodes.empty();
    // Gives up the padding, so that the packet reserves no more than it needs.
    packet_.Reserve(0);
  });
}

}  // namespace cux::metablocks::xmp
