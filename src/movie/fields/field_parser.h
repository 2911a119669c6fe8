#pragma once

#include <span>

#include "movie/fields/field_codec.h"
#include "movie/tree/box_parser.h"

namespace cux::movie {

struct BoxField {
  u32 key;
  FieldKind kind;
};

/// A payload of fields that follow one another.
struct BoxLayout {
  std::span<const BoxField> fields;
  u64 min_size = 0;
  u64 max_size = kNoLimit;
  /// The maker's boxes cannot be removed, and may be stored short: the missing bytes are zeros.
  bool is_makers = false;
  /// A set refuses any other value than a Long even before it looks for the field.
  bool takes_only_longs = false;
};

/// Reads a payload by its layout, at once, and offers each field as a property.
class FieldBoxParser : public RelayingBoxParser {
 public:
  Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) override;
  Result GetSize(u64* size) override;

  ChangeFlags Flags() override;
  bool Changed() override { return field_changed_ || Removed(); }
  void Patch(CuxStream_i& stream) override { Rewrite(stream); }

 protected:
  explicit FieldBoxParser(const BoxLayout& layout);

  Result Parse() override;
  u64 NewSize() override;
  void WritePayload(const Sink& sink) override;

  Result GetStep(const Step& step, CuxVariant_i& value) override;
  Result SetStep(const Step& step, CuxVariant_i& value, u64 limit) override;
  Result EraseStep(const Step& step, u64 limit) override;
  bool HasStep(const Step& step) override;
  std::vector<std::u16string> GetChildNameList() override;

 private:
  /// A field with the bytes that it is written as.
  struct Entry {
    BoxField field;
    Bytes bytes;
  };

  Entry* FindEntry(u32 key);
  /// The entry that a step names with a fitting index, or null.
  Entry* Addressed(const Step& step);

  const BoxLayout& layout_;
  std::vector<Entry> entries_;
  bool field_changed_ = false;
};

/// The class of one layout.
template <const BoxLayout& kLayout>
class LaidOutParser : public FieldBoxParser {
 public:
  LaidOutParser() : FieldBoxParser(kLayout) {}

 protected:
  Ref<BoxParser> NewOfKind() override { return MakeObject<LaidOutParser>(); }
};

}  // namespace cux::movie
