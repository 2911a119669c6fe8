#pragma once

#include <optional>
#include <vector>

#include "paths/changes/status.h"
#include "paths/model/selection.h"
#include "tiff/entries/entry_record.h"

namespace cux::tiff {

class CuxMetaBlockParser;
struct KeptPlan;

/// What a path asks of an entry, or of image data.
struct EntryRequest {
  CuxPathBlockList_i* path;  ///< Stands behind the entry's own element.
  std::vector<u32> indexes;

  bool Continues() const { return path && path->Current(); }
  bool IsWhole() const { return SelectsWhole(indexes); }
  bool IsLeaf() const { return SelectsLeaf(indexes); }
};

/// One entry of a directory: its record, its value, which stays in the file until it is needed, and
/// the edits. Its directory owns it, and drops it after a save.
class CuxIFDEntryNode {
 public:
  /// An entry that the file does not hold, without type or value.
  CuxIFDEntryNode(CuxMetaBlockParser& owner, u16 tag);
  CuxIFDEntryNode(const CuxIFDEntryNode&) = delete;
  CuxIFDEntryNode& operator=(const CuxIFDEntryNode&) = delete;
  virtual ~CuxIFDEntryNode() = default;

  /// Becomes the entry of a record in the owner's stream. Fails when the value is not there.
  virtual void InitFromStream(const IFDEntryRecord& record);

  virtual Result GetValueAt(const EntryRequest& request, CuxVariant_i& out);
  virtual Result SetValueAt(const EntryRequest& request, CuxVariant_i& value);
  virtual Result RemoveAt(const EntryRequest& request);
  virtual Result GetChildNamesAt(const EntryRequest& request, CuxVariant_i& names);
  virtual Result ExistsAt(const EntryRequest& request, bool& exists);
  /// The offset of an element from the base: as last written, or else as read.
  virtual std::optional<u32> GetValueLocation(const EntryRequest& request);

  u16 Tag() const { return record_.tag; }
  TiffFieldType Type() const { return type_; }
  u32 Count() const { return count_; }
  bool IsRemoved() const { return flags_.removed; }
  /// The elements of a SHORT or LONG value; none for another type.
  std::vector<u32> Integers();
  /// The characters of an ASCII or UTF-8 value; nothing for another type.
  std::optional<std::string_view> Text();
  /// The bits of a single LONG or SLONG; nothing for another value.
  std::optional<u32> Single32();
  /// Replaces type and value by SHORT, LONG or SLONG numbers.
  void AssignIntegers(TiffFieldType type, std::span<const u32> numbers);
  /// Removes the whole entry.
  void Remove();

  virtual void LoadAll();
  virtual void SetByteOrder(ByteOrder order);
  virtual void SetFormatCode(u32 /*code*/) {}
  /// The parser of the value, when that is a directory.
  virtual CuxMetaBlockParser* ChildDirectory() { return nullptr; }
  /// Whether the entry may point at bytes that the library cannot tell the extent of, and so can
  /// neither move nor convert: a directory that it does not follow, or a value of an unknown type.
  bool HoldsUnknownPointer() const;

  virtual ChangeFlags GetModifiedFlags();
  /// Whether the value is now shorter than the room that it had outside the record.
  bool LeavesRoom();
  virtual Ref<Status> GetModificationStatus();
  virtual void SetModificationStatus(Status& status);

  /// The bytes of the value as it is written.
  virtual u64 GetSize();
  /// Whether the value is written into the record itself.
  virtual bool FitsRecord() { return GetSize() <= kFieldSize; }
  /// Appends the record, which will lie at `offset`. WriteValueData fills in the value's offset.
  void WriteRecord(Bytes& directory, u32 offset, ByteOrder order);
  /// Writes a value that does not fit the record at the target's position.
  virtual void WriteValueData(const TiffTarget& target);
  /// Overwrites the value last written by as many 32-bit numbers.
  void PatchWrittenValue(const TiffTarget& target, std::span<const u32> numbers) const;
  /// Of the value as read, and as last written; 0 for one that lies in the record.
  u32 GetValueOffset() const { return record_.IsInline() ? 0 : record_.FieldAsOffset(); }
  u32 WrittenValueOffset() const;
  /// Writes the edits, which have not changed the size, where the entry lies.
  virtual void WriteInPlace(const TiffTarget& target);
  /// In a directory that was just written for a save that keeps the layout: an entry that has not
  /// changed keeps its record and value as they lie, one that does not fit its record takes new
  /// room. Only measures while the plan has no stream.
  virtual void PlaceKept(KeptPlan& plan, ByteOrder order);
  /// Whether the entry is as the stream of `plan` holds it, and so stays.
  bool IsKeptBy(const KeptPlan& plan);
  virtual void DropWriteRecords(Drop how) { writes_.Forget(how); }

 protected:
  using Field = std::array<u8, kFieldSize>;

  /// What a record says behind its tag.
  struct RecordBody {
    TiffFieldType type;
    u32 count;
    Field field;

    std::array<u8, kRecordSize> Encode(u16 tag, ByteOrder order) const;
    void AppendTo(Bytes& out, u16 tag, ByteOrder order) const;
  };

  /// Where one write put the entry, from the base.
  struct Written {
    u32 record;
    u32 value;
  };

  /// The record of a new layout; the field of a value that does not fit it is zero.
  virtual RecordBody NewRecord(ByteOrder order);

  /// Writes the record over the one that was read.
  void OverwriteRecord(const TiffTarget& target, const RecordBody& body) const;
  /// Enters the offset of the value in the record last written.
  void LinkValue(const TiffTarget& target, u32 offset);
  /// Makes the record last written the one that was read.
  void RestoreStoredRecord(const TiffTarget& target) const;

  CuxMetaBlockParser& owner_;
  IFDEntryRecord record_;
  ChangeFlags flags_;
  WriteRecords<Written> writes_;

 private:
  /// In the byte order of `record_`, whatever order the directory is to be written in.
  ByteView Value();
  /// The same for a read that ends before the stream can change: the stream's own memory where it
  /// keeps the bytes, else `room`. Nothing is kept in the entry.
  ByteView ValueToRead(Bytes& room);
  Bytes& EditableValue();
  Bytes ValueIn(ByteOrder order);
  u64 UnitSize() const { return FieldByteSize(type_, 1); }

  void Assign(TiffFieldType type, Bytes value);
  void SetLiveValue(const EntryRequest& request, CuxVariant_i& value, TiffFieldType type);
  void RemoveElements(std::vector<u32> indexes);
  void ToVariant(ByteView elements, CuxVariant_i& out) const;
  bool AffectsFileKind(const EntryRequest& request) const;

  TiffFieldType type_ = TiffFieldType::None;
  u32 count_ = 0;
  std::optional<Bytes> value_;
};

using EntryList = std::vector<CuxIFDEntryNode*>;

}  // namespace cux::tiff
