#include "zr3/fields/bit_parser.h"

#include <algorithm>

namespace cux::zr3 {
namespace {

constexpr u32 kWordBits = 32;

u32 WidthOf(const ZRXBitField& field) { return field.end_bit - field.first_bit; }

}  // namespace

void CuxZRXBitParser::ListKeys(std::vector<u32>& keys) {
  for (const ZRXBitField& field : fields_) keys.push_back(field.key);
}

u64 CuxZRXBitParser::CountChildren(u32 key, u64 /*occurrence*/) { return FindField(key) ? 1 : 0; }

Result CuxZRXBitParser::ServeChild(const Request& request, const PathStep& step,
                                   u64 /*occurrence*/) {
  if (!step.IsLast()) return ParseResultNotFound;
  if (request.Is(Operation::Exists)) return ResultOk;
  if (!request.Is(Operation::Get)) return ParseResultNotImplemented;

  const ZRXBitField& field = *FindField(step.KeyValue());
  const u32 value = ValueOf(field);
  if (field.key != Zr3Key::Reserved) return request.value->SetByte(static_cast<u8>(value));

  // Reserved bits are no number: they come left-aligned, in as many bytes as they need.
  const auto bytes = ToBytes(value << (kWordBits - WidthOf(field)), kBigEndian);
  return request.value->SetUndefinedArray(bytes.data(),
                                          (WidthOf(field) + kByteBits - 1) / kByteBits);
}

const ZRXBitField* CuxZRXBitParser::FindField(u32 key) const {
  const auto found = std::ranges::find(fields_, key, &ZRXBitField::key);
  return found == fields_.end() ? nullptr : &*found;
}

u32 CuxZRXBitParser::ValueOf(const ZRXBitField& field) const {
  const u64 group = range_.ReadNumber(ParseResultBadFormat);
  const u64 mask = (u64{1} << WidthOf(field)) - 1;
  return static_cast<u32>(group >> (range_.length * kByteBits - field.end_bit) & mask);
}

}  // namespace cux::zr3
