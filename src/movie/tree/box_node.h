#pragma once

#include <optional>

#include "movie/tree/address.h"
#include "movie/tree/box_io.h"
#include "paths/changes/status.h"
#include "paths/parsers/parent_link.h"

namespace cux::movie {

class BoxParser;

/// The limit of a payload that may grow freely.
constexpr u64 kNoLimit = u64{1} << 62;

/// The bytes that are left of `limit` beside `used`; fails when there are not even those.
inline u64 SpareOf(u64 limit, u64 used) {
  Require(used <= limit, ParseResultTooLarge);
  return limit - used;
}

/// What a box inherits from the list that holds it.
struct BoxContext {
  u32 format_code = kFormatUnknown;
  u32 depth = 0;  ///< The number of containers around the box.
  ParentLink parent;
};

/// One box of a movie, as the tree itself uses it; NodeFace makes a component of it.
///
/// A box that has not changed has the size in its header and is written as it is stored. An edit is
/// told the `limit` up to which the payload may grow, and changes nothing if it would exceed that.
class BoxNode {
 public:
  virtual Result QueryInterface(const GUID& iid, void** out) = 0;
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;

  void SetContext(const BoxContext& context) { context_ = context; }
  /// Makes the node the stored box. Returns what is wrong with the box, if anything.
  Result Attach(CuxStream_i& stream, const BoxHeader& header);
  /// Makes the node a new, empty box.
  void Create(u32 type);

  u32 Type() const { return header_.type; }
  /// The parser of the payload; null for a leaf.
  virtual BoxParser* ChildParser() { return nullptr; }

  virtual Result Get(const Address& address, CuxVariant_i& value) = 0;
  virtual Result Set(const Address& address, CuxVariant_i& value, u64 limit) = 0;
  virtual Result Erase(const Address& address, u64 limit) = 0;
  virtual Result List(const Address& address, CuxVariant_i& names) = 0;
  virtual bool Has(const Address& address) = 0;
  /// Where the payload of the box at `path` starts, as last written.
  virtual std::optional<u64> Locate(CuxPathBlockList_i* path);
  virtual void Load() = 0;

  virtual ChangeFlags Flags() { return flags_; }
  /// Whether anything in the box differs from what is stored.
  virtual bool Changed() { return flags_.Any(); }
  virtual bool Removed() { return flags_.removed; }
  virtual Ref<Status> MakeStatus() { return NewStatus(Type(), flags_); }
  virtual void TakeStatus(Status& status) { flags_ |= StatusFlags(status, Type()); }

  virtual u64 PayloadSize() = 0;
  u64 Size();
  /// Whether the box still fills exactly the bytes that it was read from.
  bool KeepsPlace() { return stream_ && !Removed() && Size() == header_.size; }

  void Write(const Sink& sink);
  /// Writes the changes of a box that keeps its place into a stream of the stored layout.
  virtual void Patch(CuxStream_i& stream);
  virtual void Forget(Drop how) { writes_.Forget(how); }

 protected:
  ~BoxNode() = default;

  /// The class's own part of Attach and of Create.
  virtual Result Parse() = 0;
  virtual void StartEmpty() = 0;
  virtual void WritePayload(const Sink& sink) = 0;
  /// An unbound node of the class that a copy has.
  virtual Ref<BoxNode> NewOfKind() = 0;

  /// Attach for a stream that stands behind a size field and a type.
  Result AttachBehind(u32 size_field, u32 type, CuxStream_i& stream);
  /// Attach for the header at `position`.
  Result AttachAt(CuxStream_i& stream, u64 position);
  /// An independent node with the present content.
  Ref<BoxNode> Copy();

  bool IsBound() const { return header_.CoversHeader(); }
  Extent StoredPayload() const { return {header_.PayloadPosition(), header_.PayloadSize()}; }
  void CopyStoredPayload(const Sink& sink);
  /// Where the box starts, as last written.
  u64 LatestPosition() const {
    const Extent* written = writes_.Newest();
    return written ? written->offset : header_.position;
  }

  BoxContext context_ = {kFormatNone};
  Ref<CuxStream_i> stream_;  ///< Null for a new box.
  BoxHeader header_;
  ChangeFlags flags_;

 private:
  void Bind(CuxStream_i* stream, const BoxHeader& header);

  WriteRecords<Extent> writes_;
};

}  // namespace cux::movie
