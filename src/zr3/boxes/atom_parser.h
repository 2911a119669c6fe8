#pragma once

#include <map>
#include <utility>

#include "zr3/boxes/atom_node.h"
#include "zr3/tree/parse_object.h"

namespace cux::zr3 {

/// A list of boxes: the file, or the payload of a container. Headers are read only as far as a
/// request needs them.
///
/// When a box outgrows its place, the list is laid out anew within its own bytes: the boxes in
/// their order, and then all the slack as one 'free' box.
class CuxZRXAtomParser : public CuxZRXParseImplChild {
 public:
  CuxZRXAtomParser(const Range& range, Nesting nesting)
      : CuxZRXParseImplChild(range), nesting_(nesting) {}

  void ListKeys(std::vector<u32>& keys) override;
  u64 CountChildren(u32 key, u64 occurrence) override;
  Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) override;

  void LoadAll() override;
  bool HoldsBox(u32 type) override;
  bool CanWriteInPlace() override;
  void WriteInPlace(CuxStream_i& target) override;
  /// Without the slack.
  u64 GetSize() override;
  void WriteTo(CuxStream_i& target) override;

  /// Whether every box can stay where it is.
  bool KeepsLayout();
  /// WriteTo, and then slack up to the stored length. Returns the number of bytes.
  u64 WritePadded(CuxStream_i& target);

  /// The payload of the first box of a type, or null.
  Node* FindBox(u32 key);

 protected:
  const Nesting nesting_;

 private:
  bool ReadNextBox();
  const std::vector<CuxZRXAtomNode>& AllBoxes();
  u64 CountRead(u32 key) const;
  Node& PayloadOf(u32 key, u64 occurrence) const;

  /// Those read so far.
  std::vector<CuxZRXAtomNode> boxes_;
  /// Their payloads by key and occurrence.
  std::map<std::pair<u32, u64>, Node*> index_;
};

/// The payload of 'manu', 'modl' and 'urat'. Paths see a box list, but the bytes are fields, and
/// their zeros are no slack; so they always stay as they are.
class CuxZRXStoredAtomParser : public CuxZRXAtomParser {
 public:
  using CuxZRXAtomParser::CuxZRXAtomParser;

  Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) override;
  u64 GetSize() override { return range_.length; }
  void WriteTo(CuxStream_i& target) override { range_.CopyTo(target); }
};

}  // namespace cux::zr3
