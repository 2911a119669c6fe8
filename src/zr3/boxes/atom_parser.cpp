#include "zr3/boxes/atom_parser.h"

#include <algorithm>
#include <limits>

#include "runtime/object/scope_guard.h"

namespace cux::zr3 {
namespace {

/// Bounds every recursion over the tree.
constexpr u32 kMaxDepth = 64;

}  // namespace

void CuxZRXAtomParser::ListKeys(std::vector<u32>& keys) {
  for (const CuxZRXAtomNode& box : AllBoxes()) keys.push_back(box.Key());
}

u64 CuxZRXAtomParser::CountChildren(u32 key, u64 occurrence) {
  u64 count = CountRead(key);
  while (count <= occurrence && ReadNextBox()) {
    if (boxes_.back().Key() == key) ++count;
  }
  return count;
}

Result CuxZRXAtomParser::ServeChild(const Request& request, const PathStep& step, u64 occurrence) {
  return PayloadOf(step.KeyValue(), occurrence).Serve(request, step);
}

void CuxZRXAtomParser::LoadAll() {
  for (const CuxZRXAtomNode& box : AllBoxes()) box.Payload().LoadAll();
}

bool CuxZRXAtomParser::HoldsBox(u32 type) {
  // A search that finds nothing has read all the boxes.
  if (FindBox(type)) return true;
  return std::ranges::any_of(boxes_, [type](auto& box) { return box.Payload().HoldsBox(type); });
}

bool CuxZRXAtomParser::CanWriteInPlace() { return KeepsLayout() || GetSize() <= range_.length; }

void CuxZRXAtomParser::WriteInPlace(CuxStream_i& target) {
  if (KeepsLayout()) {
    for (const CuxZRXAtomNode& box : boxes_) box.Payload().WriteInPlace(target);
  } else {
    // A damaged size can make a box swallow the media data, which the tracks then still find.
    Require(!HoldsBox(Key::Mdat), ParseResultTooLarge);
    SeekTo(target, range_.offset);
    Require(WritePadded(target) == range_.length, ParseResultFailed);
  }
}

u64 CuxZRXAtomParser::GetSize() {
  u64 size = 0;
  for (const CuxZRXAtomNode& box : AllBoxes()) {
    if (!box.IsSlack()) size += box.GetSize();
  }
  return size;
}

void CuxZRXAtomParser::WriteTo(CuxStream_i& target) {
  for (const CuxZRXAtomNode& box : AllBoxes()) {
    if (!box.IsSlack()) box.WriteTo(target);
  }
}

bool CuxZRXAtomParser::KeepsLayout() {
  return std::ranges::all_of(boxes_, &Node::CanWriteInPlace, &CuxZRXAtomNode::Payload);
}

u64 CuxZRXAtomParser::WritePadded(CuxStream_i& target) {
  const u64 size = WriteChecked(*this, target);
  if (size >= range_.length) return size;
  WriteFreeBox(target, range_.length - size);
  return range_.length;
}

Node* CuxZRXAtomParser::FindBox(u32 key) {
  return CountChildren(key, 0) == 0 ? nullptr : &PayloadOf(key, 0);
}

bool CuxZRXAtomParser::ReadNextBox() {
  Require(nesting_.depth <= kMaxDepth, ParseResultBadFormat);
  const u64 position = boxes_.empty() ? range_.offset : boxes_.back().Payload().Stored().End();
  if (position == range_.End()) return false;

  const Range rest = {range_.stream, position, range_.End() - position};
  Nesting nesting = nesting_;
  if (nesting.depth == 0 && !nesting.on_trial) nesting.file = this;
  const CuxZRXAtomNode& box = boxes_.emplace_back(CuxZRXAtomNode::Read(rest, nesting));
  ScopeGuard unindexed([this] { boxes_.pop_back(); });
  index_.emplace(std::pair(box.Key(), CountRead(box.Key())), &box.Payload());
  unindexed.Dismiss();
  return true;
}

const std::vector<CuxZRXAtomNode>& CuxZRXAtomParser::AllBoxes() {
  while (ReadNextBox()) {
  }
  return boxes_;
}

u64 CuxZRXAtomParser::CountRead(u32 key) const {
  const auto behind = index_.upper_bound({key, std::numeric_limits<u64>::max()});
  if (behind == index_.begin()) return 0;
  const auto [last_key, last_occurrence] = std::prev(behind)->first;
  return last_key == key ? last_occurrence + 1 : 0;
}

Node& CuxZRXAtomParser::PayloadOf(u32 key, u64 occurrence) const {
  return *index_.at({key, occurrence});
}

Result CuxZRXStoredAtomParser::ServeChild(const Request& request, const PathStep& step,
                                          u64 occurrence) {
  if (request.IsEdit()) return ParseResultNotImplemented;
  return CuxZRXAtomParser::ServeChild(request, step, occurrence);
}

}  // namespace cux::zr3
