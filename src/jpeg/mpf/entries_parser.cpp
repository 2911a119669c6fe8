/*
 * Holds the MP entries as raw records in memory and answers reads, edits and writes from there.
 * Init copies the records from the stream; after that a path picks a record by index and,
 * optionally, a field in it. Each record has its own change flags and placement, while the block's
 * flags also cover appended and erased records. WriteInPlace patches changed records where they
 * stand, and WriteAt writes them all and notes where each went. Rebase then moves to a new base
 * and clears the change marks.
 */
#include "jpeg/mpf/entries_parser.h"

#include "cux/class_ids.h"
#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

constexpr Field kFields[] = {
    {Key::MpType, kMpAttributeAt, VariantType::Long},
    {Key::MpSize, kMpSizeAt, VariantType::Long},
    {Key::MpOffset, kMpOffsetAt, VariantType::Long},
    {Key::MpEntry1, kMpDependent1At, VariantType::Short},
    {Key::MpEntry2, kMpDependent2At, VariantType::Short},
};

/// The status of a block or of a record may be of any kind but this.
ChangeFlags AcceptedFlags(Status& status) {
  Require(status.GetKind() != Key::MpData, ParseResultBadValueType);
  return StatusFlags(status);
}

}  // namespace

Result CuxMPEntryDataBlockParser::Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) {
  return ParserBoundary([&] {
    placement_.Bind(Required(stream), base, length);
    // The length is rounded down to whole records. The five fields add up to 16 bytes; with
    // records of that size, a length of 40 reads 32 bytes and gives two entries.
    const Bytes records = ReadRange(*stream, placement_.Start(), length - length % kMpRecordSize);
    entries_.assign(records.size() / kMpRecordSize, {});
    ByteReader reader(records, order);
    for (CuxMPEntry& entry : entries_) {
      // The position is taken before Take advances the reader, so it is the start of this record.
      // The stored offset counts from `base`, not from the start of the stream.
      entry.placement = {base, placement_.offset + reader.Position(), kMpRecordSize, {}};
      std::ranges::copy(reader.Take(kMpRecordSize), entry.record.begin());
    }
    byte_order_ = order;
  });
}

Result CuxMPEntryDataBlockParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    const PathStep step(&Required(path));
    if (!step) {
      // An empty path means the whole block, which is handed out as a clone, so edits to that
      // object do not reach these entries.
      SetObject(out, *CloneAs(ClassId::MPEntryDataBlockParser));
      return ResultOk;
    }
    if (const Result named = CheckEntry(step, entries_.size()); Failed(named)) return named;
    const CuxMPEntry& entry = entries_[step.Occurrence()];
    // The bytes go out as stored, in the block's current byte order; only the field reads below
    // interpret them.
    if (step.IsLast()) return out.SetByteArray(entry.record.data(), kMpRecordSize);
    const Field* field = Fields().Find(step.Following()->GetKeyValue());
    if (!field) return ParseResultNotFound;
    Fields().Get(*field, entry.record, out);
    return ResultOk;
  });
}

Result CuxMPEntryDataBlockParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& new_value = Required(value);
    const PathStep step(&Required(path));
    Require(static_cast<bool>(step), ParseResultNotImplemented);
    // The bound is one higher than for reading, to allow an append: with three records, index 3
    // adds a fourth and index 4 is out of range.
    Check(CheckEntry(step, entries_.size() + 1));
    if (step.Occurrence() < entries_.size()) {
      SetInEntry(entries_[step.Occurrence()], step.Following(), new_value);
      flags_.modified = true;
    } else {
      // The new record is filled before it joins the list, so a rejected value leaves the list as
      // it was. If only one field is set, the other bytes stay zero.
      CuxMPEntry entry;
      SetInEntry(entry, step.Following(), new_value);
      entries_.push_back(std::move(entry));
      flags_.MarkResized();
    }
  });
}

Result CuxMPEntryDataBlockParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (const PathStep step(&Required(path)); step) {
      Check(CheckEntry(step, entries_.size()));
      Require(step.IsLast(), ParseResultNotImplemented);
      // Later records move down by one: once [0] is erased, the former [1] answers to [0].
      entries_.erase(entries_.begin() + step.Occurrence());
      flags_.MarkResized();
    } else {
      // Removing the block only marks it; the records stay in memory.
      flags_.MarkRemoved();
    }
    return NotifyValue(kMultiPictureChanged);
  });
}

Result CuxMPEntryDataBlockParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    const PathStep step(&Required(path));
    if (!step) {
      return SetNames(out,
                      NumberedNames(entries_.size(), GetElementName(Key::MpData, ElementId::Mpf)));
    }
    if (const Result named = CheckEntry(step, entries_.size()); Failed(named)) return named;
    if (!step.IsLast()) return ParseResultNotImplemented;
    SetTexts(out, Fields().Names(ElementId::Mpf));
    return ResultOk;
  });
}

Result CuxMPEntryDataBlockParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    bool& answer = Required(exists);
    const PathStep step(&Required(path));
    // A foreign key is an error, whereas an index past the end is answered with false: with two
    // records, index 2 succeeds and reports that nothing exists.
    if (step && !step.Is(Key::MpData)) return ParseResultNotFound;
    answer = !step || (Succeeded(CheckEntry(step, entries_.size())) &&
                       (step.IsLast() || Fields().Find(step.Following()->GetKeyValue())));
    return ResultOk;
  });
}

Result CuxMPEntryDataBlockParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    const PathStep step(&Required(path));
    if (!step) {
      return ReportOffset(placement_.base + placement_.LatestOffset(), offset, found);
    }
    Require(step.Is(Key::MpData), ParseResultNotFound);
    Require(step.Occurrence() < entries_.size(), ParseResultOutOfRange);
    const CuxMPEntry& entry = entries_[step.Occurrence()];
    const Field* field = step.IsLast() ? nullptr : Fields().Find(step.Following()->GetKeyValue());
    // This stays empty for an unknown field or a record marked as removed, so neither is an error
    // by itself.
    std::optional<u64> place;
    if (!entry.flags.removed && (field || step.IsLast())) {
      place = entry.placement.LatestOffset() + (field ? field->offset : 0);
    }
    ReportOffset(place, offset, found);
  });
}

Result CuxMPEntryDataBlockParser::GetModifiedFlags(bool* modified, bool* size_changed,
                                                   bool* removed) {
  return ParserBoundary([&] {
    ChangeFlags changes = flags_;
    for (const CuxMPEntry& entry : entries_) {
      changes |= entry.flags;
      // A record marked as removed makes the block count as resized, even if no record was erased
      // from the list.
      changes.size_changed |= entry.flags.removed;
    }
    changes.RaiseIn(modified, size_changed, removed);
  });
}

Result CuxMPEntryDataBlockParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    CuxStream_i& stream = Required(target);
    for (const CuxMPEntry& entry : entries_) WriteExact(stream, entry.record);
  });
}

Result CuxMPEntryDataBlockParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) += kMpRecordSize * entries_.size(); });
}

Result CuxMPEntryDataBlockParser::GetModificationStatus(Status** out) {
  return ParserBoundary([&] {
    // The caller must pass a pointer that is null, so that no object already held there is
    // overwritten.
    if (Required(out) != nullptr) FailNullArgument();
    Ref<Status> status = NewStatus(Key::MpEntry, flags_);
    // The children follow the order of the records, which SetModificationStatus relies on to match
    // them by index.
    for (const CuxMPEntry& entry : entries_) {
      Check(status->AddChild(NewStatus(Key::MpEntry, entry.flags).Get()));
    }
    *out = status.Detach();
  });
}

Result CuxMPEntryDataBlockParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    flags_ |= AcceptedFlags(Required(status));
    // Flags are only added, never cleared. With two children for three records the third keeps its
    // flags, and surplus children are ignored.
    const u32 count = std::min(status->GetChildCount(), Narrow<u32>(entries_.size()));
    for (u32 i = 0; i < count; ++i) entries_[i].flags |= AcceptedFlags(*ChildStatus(*status, i));
  });
}

Result CuxMPEntryDataBlockParser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(stream));
    // An appended record has no place yet.
    Require(!FlagsOf(*this).size_changed, ParseResultNotOpened);
    for (const CuxMPEntry& entry : entries_) {
      // Records have a fixed size, so a changed one fits exactly over its old bytes and the
      // unchanged ones need no write.
      if (entry.flags.modified) WriteExactAt(*stream, entry.placement.Start(), entry.record);
    }
  });
}

Result CuxMPEntryDataBlockParser::WriteAt(CuxStream_i* stream, u64 base, u32* written_offset) {
  if (!written_offset) return ParseResultNullArgument;
  return RecordedWrite(stream, base, written_offset, [&](CuxStream_i& target) {
    for (CuxMPEntry& entry : entries_) {
      // Each record's place is noted separately, since later in-place writes and offset queries
      // address single records.
      entry.placement.Record(target, base, [&] { WriteExact(target, entry.record); });
    }
  });
}

Result CuxMPEntryDataBlockParser::Rebase(CuxStream_i* stream, u64 base) {
  // The stream is required but not read; the records in memory are taken as they are.
  if (!stream) return ParseResultNullArgument;
  placement_.Rebase(base);
  flags_ = {};
  for (CuxMPEntry& entry : entries_) {
    entry.placement.Rebase(base);
    entry.flags.modified = false;
  }
  return ResultOk;
}

Result CuxMPEntryDataBlockParser::DropWriteRecords(Drop how) {
  placement_.writes.Forget(how);
  for (CuxMPEntry& entry : entries_) entry.placement.writes.Forget(how);
  return ResultOk;
}

Result CuxMPEntryDataBlockParser::SetByteOrder(u32 order) {
  const ByteOrder new_order = order == kLittleEndian ? kLittleEndian : kBigEndian;
  // The exchange stores the new order and compares it with the old, so asking twice for the same
  // order does not swap the bytes back.
  if (std::exchange(byte_order_, new_order) != new_order) {
    for (CuxMPEntry& entry : entries_) {
      for (const Field& field : kFields) {
        // Each field is swapped as one unit of its own size: a Long 00 00 00 2A becomes 2A 00 00
        // 00, and a Short 00 01 becomes 01 00.
        SwapUnits(ByteSpan(entry.record).subspan(field.offset, field.Size()), field.Size());
      }
    }
  }
  flags_.modified = true;
  return ResultOk;
}

// The table is built for each call because it carries the byte order; one kept across SetByteOrder
// would misread the swapped records.
FieldTable CuxMPEntryDataBlockParser::Fields() const { return {kFields, byte_order_}; }

// `count` is an exclusive bound chosen by the caller: the number of records to reach an existing
// one, or one more to permit an append.
Result CuxMPEntryDataBlockParser::CheckEntry(const PathStep& step, std::size_t count) {
  if (!step.Is(Key::MpData)) return ParseResultNotFound;
  const bool in_range = step.Occurrence() < count && HasLeafIndex(step.Element());
  return in_range ? ResultOk : ParseResultOutOfRange;
}

void CuxMPEntryDataBlockParser::SetInEntry(CuxMPEntry& entry, BlockInfo_i* field_element,
                                           CuxVariant_i& value) const {
  // Without a field element the value replaces the whole record, and its bytes must already be in
  // the block's byte order. With one, the type must match exactly: a Short is refused for MpSize,
  // which is a Long.
  const ValueShape shape = ShapeOf(value);
  if (field_element) {
    const Field* field = Fields().Find(field_element->GetKeyValue());
    Require(field != nullptr, ParseResultNotFound);
    // The code of a variant that is asked for another type than its own.
    Require(shape.IsScalar(field->type), ResultNullArgument);
    Fields().Set(*field, entry.record, value);
  } else {
    Require(shape.IsBytes() && shape.count >= kMpRecordSize, ParseResultBadValueType);
    VariantToBytes(value, entry.record);
  }
  // Reached only when the value was accepted, so a failed set leaves the record unmarked.
  entry.flags.modified = true;
}

}  // namespace cux::jpeg
