#pragma once

#include "movie/interfaces/box_parser_interfaces.h"
#include "movie/tree/box_list.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/text_paths.h"

namespace cux::movie {

/// The base of every parser of a box's payload. It holds the child boxes, if there are any, and
/// routes paths to them. Like a node, it is copied as stored until something in it changes.
class BoxParser : public WithTextPaths<Component<CuxBaseAtomBlockParsePrivate_i>> {
 public:
  Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) override;
  Result RemoveAt(CuxPathBlockList_i* path) override;
  Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) override;
  Result ExistsAt(CuxPathBlockList_i* path, bool* exists) override;
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result LoadAll() override;
  Result WriteTo(CuxStream_i* target) override;
  Result GetSize(u64* size) override;
  u32 GetByteOrder() override { return kBigEndian; }
  u32 GetParserType() override { return kBoxParserType; }
  Result OpenStream(CuxStream_i* /*stream*/) override { return ParseResultNotAvailable; }
  Result GetModificationStatus(Status** out) override;
  Result SetModificationStatus(Status* status) override;
  Result Init(CuxStream_i* stream, u32 box_type, u64 payload_size) override;
  Result WriteInPlace(CuxStream_i* stream) override;
  Result WriteAt(CuxStream_i* target, u64 base) override;
  Result Rebase(CuxStream_i* stream) override;
  Result DropWriteRecords(Drop how) override;
  Result IsRemoved(bool* removed) override;
  Result GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) override;
  Result SetFormatCode(u32 code) override;
  Result SetParent(CuxBaseParsePrivate_i* parent) override;
  Result SetPaddingFlags(u32 flags) override;
  u32 GetPaddingFlags() override { return padding_flags_; }

  // The rest is for the tree, and means what it does for a BoxNode.

  void SetContext(const BoxContext& context) { context_ = context; }
  Result Attach(CuxStream_i& stream, u32 type, Extent payload);
  void Create(u32 type) { type_ = type; }

  Result Set(CuxPathBlockList_i* path, CuxVariant_i& value, u64 limit);
  Result Erase(CuxPathBlockList_i* path, u64 limit);
  virtual std::optional<u64> Locate(CuxPathBlockList_i* path);

  virtual ChangeFlags Flags();
  virtual bool Changed() { return flags_.Any() || children_.Changed(); }
  bool Removed() const { return flags_.removed; }

  u64 Size() { return IsAsStored() ? payload_.length : NewSize(); }
  /// By how much the children may grow in all when the payload has this limit.
  virtual u64 Spare(u64 limit) { return SpareOf(limit, NewSize()); }

  void Write(const Sink& sink);
  virtual void Patch(CuxStream_i& stream);
  void Forget(Drop how);

  /// Must precede an edit of a child that passes through neither Set nor Erase.
  void ExpectEdits() { children_.ExpectEdits(); }
  /// Appends a new box, for which there must be room.
  void AddChild(Ref<BoxNode> node) { InsertChild(children_.All().size(), std::move(node)); }
  /// The same in front of the child at `position` of all.
  void InsertChild(std::size_t position, Ref<BoxNode> node);

 protected:
  Ref<CuxPathBlockList_i> ParseText(const char16_t* text) override;

  /// Reads `payload_` from `stream_`. Returns what is wrong with it, if anything.
  virtual Result Parse() = 0;
  /// The size and the bytes of a payload that is not copied as stored.
  virtual u64 NewSize() { return children_.Size(); }
  virtual void WritePayload(const Sink& sink) { children_.Write(sink); }
  /// An unbound parser of the class that a copy has.
  virtual Ref<BoxParser> NewOfKind() = 0;

  // The path operations of a parser that is not removed. `step` may be empty.
  virtual Result GetStep(const Step& step, CuxVariant_i& value);
  virtual Result SetStep(const Step& step, CuxVariant_i& value, u64 limit);
  virtual Result EraseStep(const Step& step, u64 limit);
  virtual Result ListStep(const Step& step, CuxVariant_i& names);
  virtual bool HasStep(const Step& step);

  virtual BoxNode* FindChild(const Step& step) { return children_.Find(step); }
  virtual std::vector<std::u16string> GetChildNameList() { return children_.Names(); }
  /// Sets a value in a box that does not exist yet.
  virtual Result SetInNewChild(const Step& step, CuxVariant_i& value, u64 limit);

  u64 ChildLimit(BoxNode& child, u64 limit) { return child.PayloadSize() + Spare(limit); }
  /// Writes the whole payload over the stored one, which has the same size.
  void Rewrite(CuxStream_i& stream);

  BoxContext context_;
  Ref<CuxStream_i> stream_;  ///< Null for a new box.
  Extent payload_;
  BoxList children_;
  ChangeFlags flags_;  ///< Modified once a child has been added.

 private:
  bool IsAsStored() { return stream_ && !Changed(); }
  Extent LatestPayload() const {
    const Extent* written = writes_.Newest();
    return written ? *written : payload_;
  }

  u32 type_ = 0;
  u32 padding_flags_ = 0;
  WriteRecords<Extent> writes_;
};

/// A parser that hands the notices of its children on to its parent.
class RelayingBoxParser : public Extended<BoxParser, CuxBaseParsePrivate_i> {
 public:
  Result NotifyChange(u16 code, bool flag) override {
    return context_.parent.NotifyChange(code, flag);
  }
  Result NotifyValue(u32 value) override { return context_.parent.NotifyValue(value); }
  Result NoteReleasedRoom(const ReleasedRoom& room) override {
    return context_.parent.NoteReleasedRoom(room);
  }
  Result FindReleasedRoom(ReleasedRoom* room) override {
    return context_.parent.FindReleasedRoom(room);
  }
};

}  // namespace cux::movie
