#pragma once

#include "zr3/fields/field_cursor.h"

namespace cux::zr3 {

/// The fields of a box or a record, laid out when they are first used.
class CuxZRXStructParser : public CuxZRXParseImplChild {
 public:
  CuxZRXStructParser(const Range& range, const Layout& layout, Nesting nesting)
      : CuxZRXParseImplChild(range), layout_(layout), nesting_(nesting) {}

  void ListKeys(std::vector<u32>& keys) override;
  u64 CountChildren(u32 key, u64 occurrence) override;
  Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) override;

  void LoadAll() override;
  bool HoldsBox(u32 type) override;
  bool CanWriteInPlace() override;
  void WriteInPlace(CuxStream_i& target) override;
  u64 GetSize() override;
  void WriteTo(CuxStream_i& target) override;

  /// The stored bytes from the field `key` to the end. Fails as any other use of the fields would.
  Bytes ReadFrom(u32 key);

 private:
  std::span<ZRXChildRecord> Fields();
  /// Whether the bytes make fields. Those that make none take no edit, so they are sized and
  /// written as they are stored; a failed read of the stream is no answer, and is thrown.
  bool HasFields();

  const Layout& layout_;
  Nesting nesting_;
  /// Empty until a parse has succeeded.
  std::vector<ZRXChildRecord> fields_;
  bool unparsable_ = false;
};

}  // namespace cux::zr3
