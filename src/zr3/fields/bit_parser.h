#pragma once

#include "zr3/fields/layout.h"
#include "zr3/tree/parse_object.h"

namespace cux::zr3 {

/// Up to four bytes into which several read-only fields are packed.
class CuxZRXBitParser : public CuxZRXParseImplChild {
 public:
  CuxZRXBitParser(const Range& range, std::span<const ZRXBitField> fields)
      : CuxZRXParseImplChild(range), fields_(fields) {}

  void ListKeys(std::vector<u32>& keys) override;
  u64 CountChildren(u32 key, u64 occurrence) override;
  Result ServeChild(const Request& request, const PathStep& step, u64 occurrence) override;

  /// Null when the group has no such field.
  const ZRXBitField* FindField(u32 key) const;
  u32 ValueOf(const ZRXBitField& field) const;

 private:
  std::span<const ZRXBitField> fields_;
};

}  // namespace cux::zr3
