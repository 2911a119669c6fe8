#pragma once

#include "zr3/fields/layout.h"
#include "zr3/tree/parse_object.h"

namespace cux::zr3 {

/// Read-only children of one key and one size. None has an object of its own, so a list costs the
/// same however long it is.
class CuxZRXUniformList : public CuxZRXParseImplChild {
 public:
  void ListKeys(std::vector<u32>& keys) final { keys.insert(keys.end(), count_, key_); }
  u64 CountChildren(u32 key, u64 /*occurrence*/) final { return key == key_ ? count_ : 0; }

 protected:
  CuxZRXUniformList(const Range& range, u32 key, u64 child_size)
      : CuxZRXParseImplChild(range), key_(key), count_(range.length / child_size) {}

 private:
  u32 key_;
  u64 count_;
};

u64 SizeOfRecord(RecordRows rows);

/// The records that a box repeats, such as the entries of 'stts'.
class CuxZRXEntryParser : public CuxZRXUniformList {
 public:
  CuxZRXEntryParser(const Range& range, u32 key, RecordRows rows)
      : CuxZRXUniformList(range, key, SizeOfRecord(rows)), rows_(rows) {}

  Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) override;

 private:
  RecordRows rows_;
};

/// The sample sizes of 'stsz' or the chunk offsets of 'co64': entries of one number each, all of
/// which are read at once.
class CuxZRXValueTableParser : public CuxZRXUniformList {
 public:
  CuxZRXValueTableParser(const Range& range, u32 entry_key, const FieldRow& value)
      : CuxZRXUniformList(range, entry_key, value.size), value_(value) {}

  Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) override;
  void LoadAll() override;

 private:
  FieldRow value_;
  Bytes table_;
};

}  // namespace cux::zr3
