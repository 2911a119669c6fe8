#include "paths/parsers/offset_tag.h"

#include "runtime/io/stream_io.h"
#include "runtime/value/values.h"

namespace cux {
namespace {

/// How far an entry's type field lies before the value in its record.
constexpr u64 kTypeToValueDistance = 6;

/// A maker note need not have the byte order of its file, so the record itself has to tell.
ByteOrder OrderOfLongRecord(CuxStream_i& written, u64 value_position) {
  const auto type = ReadArrayAt<sizeof(u16)>(written, value_position - kTypeToValueDistance);
  const ByteOrder order = type[0] == 0 ? kBigEndian : kLittleEndian;
  Require(VariantType{LoadInt<u16>(type, 0, order)} == VariantType::Long, ParseResultBadData);
  return order;
}

/// Whether reading the path gives no value, and that is all it tells.
bool FindsNoValue(Result result) {
  const bool has_no_macro = result == ResultPathNoMacroTable || result == ResultPathMacroNotFound;
  return has_no_macro || IsContentFailure(result);
}

std::optional<u32> NonZero(std::optional<u32> offset) {
  return offset != 0 ? offset : std::nullopt;
}

}  // namespace

std::optional<u32> OffsetTag::Read(HostedRoot& root) const {
  // Most roots tell it without opening the directories on the way, which costs far more.
  NoteLong stored;
  const Result told = root.ReadNoteLong(path_, &stored);
  if (Succeeded(told) && stored.known) return NonZero(stored.value);
  if (FindsNoValue(told)) return std::nullopt;

  const Ref<CuxVariant_i> value = NewVariant();
  const Result result = root.GetValue(path_, value.Get());
  if (FindsNoValue(result)) return std::nullopt;
  Check(result);
  if (!ShapeOf(*value).IsScalar(VariantType::Long)) return std::nullopt;
  return NonZero(static_cast<u32>(IntegerOf(*value, VariantType::Long)));
}

void OffsetTag::Store(HostedRoot& root, CuxStream_i& written, u64 start, u32 present,
                      u64 offset) const {
  if (present == offset) return;
  u32 root_offset = 0;
  u32 value_offset = 0;
  bool found = false;
  Check(root.GetOffsetOf(nullptr, &root_offset, &found));
  Check(root.GetOffsetOfText(path_, &value_offset, &found));
  if (!found) return;

  const CuxStreamPositionGuard position(written);
  const u64 field = start + (value_offset - root_offset);
  WriteExactAt(written, field, ToBytes(Narrow<u32>(offset), OrderOfLongRecord(written, field)));
}

}  // namespace cux
