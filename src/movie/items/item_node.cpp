/*
 * Reads, edits and writes one item of the list as a box with 'data', 'itif' and 'name' children.
 * Parse fills the child list and settles what becomes of a last child that overruns the item,
 * which the size and the writing later rely on. A path request takes one step to a child and hands
 * it the inner path, and an edit also hands on the room that is left. An untouched item is
 * normally copied from its stream, and a changed one is put together from its children.
 */
#include "movie/items/item_node.h"

#include <algorithm>

#include "movie/tree/box_types.h"
#include "paths/model/path_block_list.h"
#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

using Item = CuxAtomItemListStructureNode;
using DataNode = CuxAtomItemListDataNode;

/// All that an item may hold, in the order in which it is written.
constexpr u32 kChildTypes[] = {Key::Data, Key::Itif, Key::NameBox};

bool IsChildType(u32 type) { return std::ranges::find(kChildTypes, type) != std::end(kChildTypes); }

}  // namespace

const MetaILstBlockInfo_i& SelectorsBeforeCursor(CuxPathBlockList_i* path) {
  BlockInfo_i* element = path ? PreviousElement(*path) : nullptr;
  Require(element != nullptr, ParseResultUnexpectedClass);
  const MetaILstBlockInfo_i* selectors = SelectorsOf(*element);
  Require(selectors != nullptr, ParseResultNotImplemented);
  return *selectors;
}

Item::CuxAtomItemListStructureNode(u32 key_index, LocaleTables tables, u64 list_end)
    : tables_(std::move(tables)), list_end_(list_end) {
  header_ = {.size = kShortBoxHeader, .type = key_index};
  ++context_.depth;  // An item is never at the top level.
}

// The copy gets the key number and the tables but no list end, so its children are not bounded by
// the list of the original.
Ref<BoxNode> Item::NewOfKind() { return MakeObject<Item>(Type(), tables_); }

Result Item::ParseItem(CuxStream_i* stream, LocaleTable* countries, LocaleTable* languages) {
  if (!stream) return ParseResultInvalidRequest;
  // The tables must be in place before the parse, which hands them on to the 'data' boxes that it
  // creates.
  UseTables({countries, languages});
  return ParserBoundary([&] { return AttachAt(*stream, PositionOf(*stream)); });
}

Result Item::ParseItemNoLocale(CuxStream_i* stream) { return ParseItem(stream, nullptr, nullptr); }

// The last child may overrun the item.
Result Item::Parse() {
  children_ = {};
  unreadable_ = ResultOk;
  std::optional<BoxHeader> last_child;
  const Result result = WalkBoxes(*stream_, StoredPayload(), 0, [&](const BoxHeader& header) {
    // A box that starts behind the list belongs to something else, so the walk ends there without
    // an error and keeps the children found so far.
    if (header.position >= list_end_) return kStopWalk;
    if (!IsChildType(header.type)) return ParseResultUnexpectedType;
    last_child = header;
    // Every child type is bytes of a leaf, and none of those may come from beyond the list: a
    // child of size 0 would otherwise reach to the end of the file.
    const Ref<BoxNode> child = CreateNodeForType(header.type, context_);
    static_cast<CuxAtomNode&>(*child).BoundBy(list_end_);
    return children_.Attach(child, *stream_, header);
  });
  if (IsContentFailure(result)) {
    // The children read before the failure are dropped too, so that no request sees half an item.
    // Parse still succeeds, which leaves the rest of the list usable.
    children_ = {};
    unreadable_ = result;
    return ResultOk;
  }
  const bool overruns = last_child && !last_child->EndsBy(StoredPayload().End());
  // With an item that ends at 100 and a list that ends at 120, a last child that ends at 110 makes
  // the item grow, while one that ends at 130 makes it overhang the list.
  grows_to_last_child_ = overruns && last_child->EndsBy(list_end_);
  overhangs_list_ = overruns && !grows_to_last_child_;
  UseTables(tables_);
  return result;
}

Result Item::GetItemIndex(u32* key_index) {
  if (!key_index) return ParseResultInvalidRequest;
  *key_index = Type();
  return ResultOk;
}

Result Item::SetItemIndex(u32 key_index) {
  // The comparison comes before the new number is stored. Setting the same number again leaves the
  // item unmodified.
  flags_.modified |= key_index != Type();
  header_.type = key_index;
  return ResultOk;
}

Result Item::SetLocaleTables(LocaleTable* countries, LocaleTable* languages) {
  UseTables({countries, languages});
  return ResultOk;
}

void Item::UseTables(const LocaleTables& tables) {
  tables_ = tables;
  for (const Ref<BoxNode>& child : children_.All()) {
    if (child->Type() == Key::Data) static_cast<DataNode&>(*child).UseTables(tables);
  }
}

Result Item::FindData(const char16_t* country, const char16_t* language, std::vector<u32>* found) {
  return ParserBoundary([&] {
    Required(found).clear();
    // Positions count the 'data' boxes that are not removed, so an 'itif' box between two of them
    // does not shift the second.
    const Values boxes = FindValues({});
    for (u32 position = 0; position < boxes.size(); ++position) {
      if (boxes[position]->Matches({country, language})) found->push_back(position);
    }
  });
}

Item::Values Item::FindValues(const LocaleSelector& locale) {
  Check(unreadable_);
  Values boxes;
  for (const Ref<BoxNode>& child : children_.All()) {
    if (child->Type() != Key::Data || child->Removed()) continue;
    auto& box = static_cast<DataNode&>(*child);
    if (box.Matches(locale)) boxes.push_back(&box);
  }
  return boxes;
}

BoxNode* Item::FindItemChild(const Step& step) const {
  // Only a 'data' step is looked up with its occurrence; the other children are found by their
  // type alone.
  return step.Is(Key::Data) ? children_.Find(step) : children_.Find(step.KeyValue());
}

Result Item::Get(const Address& address, CuxVariant_i& value) {
  const Step step(address.path);
  // This comes before the check of unreadable_, so an item with broken children can still be read
  // as the bytes of its whole box.
  if (!step) return GetBytesAt(BytesOf(*Assemble(*this)), address, VariantType::Byte, value);
  if (Failed(unreadable_)) return unreadable_;
  BoxNode* child = FindItemChild(step);
  return child ? child->Get(step.Inner(), value) : ParseResultNotFound;
}

Result Item::Set(const Address& address, CuxVariant_i& value, u64 limit) {
  if (Failed(unreadable_)) return unreadable_;
  children_.ExpectEdits();
  const Step step(address.path);
  if (!step) {
    if (address.PicksBytes()) return ParseResultNotImplemented;
    if (ReadOptionFlag(address.path)) return ParseResultNotCreated;
    // A path that ends at the item itself adds another 'data' box and replaces none. Its locale
    // comes from the selectors of the element just passed.
    AddValue(value, LocaleSelector::Of(SelectorsBeforeCursor(address.path)), limit);
    return ResultOk;
  }
  BoxNode* child = FindItemChild(step);
  if (!child) return SetInNewChild(step, value, limit);
  // The child may keep its present payload and use what the item has to spare: with a payload of
  // 30 and 20 bytes spare, its limit is 50.
  return child->Set(step.Inner(), value, child->PayloadSize() + Spare(limit));
}

Result Item::SetInNewChild(const Step& step, CuxVariant_i& value, u64 limit) {
  if (!IsChildType(step.KeyValue())) return ParseResultNotFound;
  if (ReadOptionFlag(step.Path())) return ParseResultNotCreated;
  Ref<BoxNode> child;
  if (step.Is(Key::Data)) {
    child = NewValueBox(value);
    // A new box can only follow the last one. With two 'data' boxes present, occurrence 2 is
    // accepted and 3 is not found.
    if (step.Occurrence() != FindValues({}).size()) return ParseResultNotFound;
  } else {
    child = CreateNodeForType(step.KeyValue(), context_);
    child->Create(step.KeyValue());
  }
  // The child is filled while it is still outside the list, so a failure here leaves the item as
  // it was. AddChild then checks the room for the finished box.
  Check(child->Set(step.Inner(), value, kNoLimit));
  AddChild(std::move(child), limit);
  return ResultOk;
}

Ref<DataNode> Item::NewValueBox(CuxVariant_i& value) const {
  Ref<DataNode> box = MakeObject<DataNode>();
  Check(box->InitNew(Key::Data, &value, tables_.countries.Get(), tables_.languages.Get()));
  return box;
}

void Item::AddChild(Ref<BoxNode> child, u64 limit) {
  Require(child->Size() <= Spare(limit), ParseResultTooLarge);
  children_.Append(std::move(child));
}

void Item::AddValue(CuxVariant_i& value, const LocaleSelector& locale, u64 limit) {
  Ref<DataNode> box = NewValueBox(value);
  Check(box->SetCountryLanguage(locale.country, locale.language));
  box->SetPayload(box->Encode(value), kNoLimit);
  AddChild(std::move(box), limit);
}

void Item::SetValues(const Values& boxes, CuxVariant_i& value, u64 limit) {
  std::vector<Bytes> payloads;
  // The first pass encodes every payload and adds up the new size without touching a box, so a
  // failed conversion or a lack of room changes nothing. For children of 100 bytes, two payloads
  // that go from 20 to 30 bytes each give 120, which a limit of 110 refuses.
  u64 size = children_.Size();
  for (DataNode* box : boxes) {
    payloads.push_back(box->Encode(value));
    size = size - box->PayloadSize() + payloads.back().size();
  }
  Require(size <= limit, ParseResultTooLarge);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    boxes[i]->SetPayload(std::move(payloads[i]), kNoLimit);
  }
}

Result Item::Erase(const Address& address, u64 limit) {
  children_.ExpectEdits();
  const Step step(address.path);
  if (!step) {
    if (address.PicksBytes()) return ParseResultNotImplemented;
    // The item is only marked, and an unreadable one can be removed as well, since unreadable_ is
    // checked further down.
    flags_.MarkRemoved();
    return ResultOk;
  }
  if (Failed(unreadable_)) return unreadable_;
  BoxNode* child = FindItemChild(step);
  if (!child) return ParseResultNotFound;
  Check(child->Erase(step.Inner(), child->PayloadSize() + Spare(limit)));
  RemoveIfValueless();
  return ResultOk;
}

void Item::RemoveValues(const Values& boxes, u64 limit) {
  // An item that its last child overruns grows when it is first written anew.
  Require(children_.Size() <= limit, ParseResultTooLarge);
  children_.ExpectEdits();
  for (DataNode* box : boxes) Check(box->Erase({}, kNoLimit));
  RemoveIfValueless();
}

void Item::RemoveIfValueless() {
  if (!children_.Find(Key::Data)) flags_.MarkRemoved();
}

Result Item::List(const Address& address, CuxVariant_i& names) {
  if (Failed(unreadable_)) return unreadable_;
  const Step step(address.path);
  if (step) {
    BoxNode* child = FindItemChild(step);
    return child ? child->List(step.Inner(), names) : ParseResultNotFound;
  }
  if (address.PicksBytes()) return ParseResultNotImplemented;

  std::vector<std::u16string> texts =
      NumberedNames(FindValues({}).size(), GetElementName(Key::Data, ElementId::None));
  // These two are listed without a number and at most once each, however many such boxes the item
  // holds.
  for (const u32 type : {Key::Itif, Key::NameBox}) {
    if (children_.Find(type)) texts.push_back(GetElementName(type, ElementId::None));
  }
  return SetNames(names, texts);
}

bool Item::Has(const Address& address) {
  const Step step(address.path);
  // Indexes are checked against the whole box with its header, because Get without a step picks
  // from those same bytes.
  if (!step) return address.CheckIndexes(Size());
  BoxNode* child = FindItemChild(step);
  return child && child->Has(step.Inner());
}

ChangeFlags Item::Flags() {
  ChangeFlags flags = children_.Flags() |= flags_;
  // The size is compared with the stored header, so an item that grows to its last child counts as
  // changed before any edit.
  flags.size_changed |= Size() != header_.size;
  return flags;
}

Ref<Status> Item::MakeStatus() {
  Ref<Status> status = NewStatus(Type(), {flags_.modified, Size() != header_.size, Removed()});
  children_.AddStatusesTo(*status);
  return status;
}

void Item::TakeStatus(Status& status) {
  const ChangeFlags given = StatusFlags(status, Type());
  // A change of size is not taken over, since Flags derives it anew from the children.
  flags_ |= {.modified = given.modified, .removed = given.removed};
  children_.TakeStatuses(status);
}

u64 Item::PayloadSize() {
  if (Failed(unreadable_)) return KeptPayload().length;
  return IsAsStored() ? header_.PayloadSize() : children_.Size();
}

Extent Item::KeptPayload() const {
  const Extent stored = StoredPayload();
  // The comparison keeps the unsigned subtraction from wrapping. A payload of 50 bytes at 100 in a
  // list that ends at 120 keeps 20 bytes, and one at 130 keeps none.
  const u64 within = list_end_ > stored.offset ? list_end_ - stored.offset : 0;
  return {stored.offset, std::min(stored.length, within)};
}

void Item::WritePayload(const Sink& sink) {
  if (Failed(unreadable_)) {
    const Extent kept = KeptPayload();
    // The length comes from the stored header, so the range is checked before any byte is copied.
    RequireRange(*stream_, kept.offset, kept.length);
    return CopyRange(*stream_, kept.offset, kept.length, sink.stream);
  }
  if (IsAsStored()) return CopyStoredPayload(sink);
  // Children go out grouped by type and keep their order within a type: 'name', 'data', 'data'
  // becomes 'data', 'data', 'name'.
  for (const u32 type : kChildTypes) {
    for (const Ref<BoxNode>& child : children_.All()) {
      if (child->Type() == type && !child->Removed()) child->Write(sink);
    }
  }
}

void Item::Patch(CuxStream_i& stream) {
  // Children are patched in place only while the item itself is unmodified and none of them moves;
  // otherwise the item is handled as a whole.
  if (!flags_.modified && children_.KeepsLayout()) {
    children_.Patch(stream);
  } else {
    BoxNode::Patch(stream);
  }
}

void Item::Forget(Drop how) {
  BoxNode::Forget(how);
  children_.Forget(how);
}

}  // namespace cux::movie
