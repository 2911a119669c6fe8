/*
 * Clears the surveyed values that a malformed file reads from foreign bytes, so that later
 * comparisons skip them. TakeBox is the cursor under it all: it cuts one box off the front of a
 * view and leaves the rest for the next call. Items are judged once for the whole file, samples
 * one path at a time with their offset and size read through the tree.
 */
#include "harness/borrowed_bytes.h"

#include <optional>

#include "runtime/value/values.h"
#include "support/bytes.h"

namespace cux::fuzz {
namespace {

constexpr u64 kFieldSize = 4;
constexpr u64 kShortHeader = 8;
constexpr u64 kLongHeader = 16;
/// Items, and the boxes in them.
constexpr int kItemListDepth = 2;

struct Box {
  std::string_view type;
  std::string_view payload;
};

/// Takes a box off the front of `bytes`, if a whole one is there.
std::optional<Box> TakeBox(std::string_view& bytes) {
  if (bytes.size() < kShortHeader) return std::nullopt;
  // A size of 1 announces a 64-bit size behind the type, which makes the header 16 bytes long
  // instead of 8.
  u64 size = test::NumberAt(bytes, 0, kFieldSize, test::Endian::Big);
  const bool is_long = size == 1 && bytes.size() >= kLongHeader;
  if (is_long) size = test::NumberAt(bytes, kShortHeader, sizeof(u64), test::Endian::Big);
  const u64 header = is_long ? kLongHeader : kShortHeader;
  // A size of 0 ends here too. Without the lower bound, size - header would wrap round.
  if (size < header || size > bytes.size()) return std::nullopt;
  const Box box = {bytes.substr(kFieldSize, kFieldSize), bytes.substr(header, size - header)};
  bytes.remove_prefix(size);
  return box;
}

/// Whether boxes fill the bytes exactly, down to `depth` levels.
bool IsFilledByBoxes(std::string_view bytes, int depth) {
  // At depth 0 any bytes will do, and an empty payload passes at every depth.
  while (depth > 0 && !bytes.empty()) {
    const std::optional<Box> box = TakeBox(bytes);
    if (!box || !IsFilledByBoxes(box->payload, depth - 1)) return false;
  }
  return true;
}

bool HasOverrunningItem(std::string_view file) {
  // The bytes are searched for the name itself, at any nesting. Starting at 4 leaves room for the
  // size field in front of it.
  for (auto at = file.find("ilst", kFieldSize); at != file.npos; at = file.find("ilst", at + 1)) {
    std::string_view rest = file.substr(at - kFieldSize);
    const std::optional<Box> list = TakeBox(rest);
    if (list && !IsFilledByBoxes(list->payload, kItemListDepth)) return true;
  }
  return false;
}

bool IsMediaData(std::string_view file, u64 offset, u64 size) {
  std::string_view rest = file;
  while (const std::optional<Box> box = TakeBox(rest)) {
    // What TakeBox has left gives the position behind the box: with 100 bytes in the file and 40
    // left, end is 60. A payload of 30 then starts at 30.
    const u64 end = file.size() - rest.size();
    if (box->type != "mdat" || offset < end - box->payload.size()) continue;
    // Comparing with end - offset avoids the sum of offset and size, which could overflow; the
    // first test keeps the difference from wrapping.
    if (offset <= end && size <= end - offset) return true;
  }
  return false;
}

// A number that cannot be read counts as 0. As an offset that lies in no payload, since a header
// comes first, so the sample counts as stray.
u64 NumberIn(CuxBaseBlockParse_i& tree, const std::u16string& path) {
  const Ref<CuxVariant_i> value = NewVariant();
  if (Failed(tree.GetValue(path.c_str(), value.Get()))) return 0;
  return IntegerOf(*value, VariantType::ULongLong);
}

bool IsInStraySample(CuxBaseBlockParse_i& tree, std::string_view file, const std::u16string& path) {
  const std::size_t at = path.find(u"Sample/Metadata");
  if (at == path.npos) return false;
  const std::u16string sample = path.substr(0, at) + u"Sample/";
  return !IsMediaData(file, NumberIn(tree, sample + u"Offset"), NumberIn(tree, sample + u"Size"));
}

}  // namespace

void ForgetBorrowedValues(CuxBaseBlockParse_i& tree, std::string_view file, Survey& survey) {
  const bool items_overrun = HasOverrunningItem(file);
  for (auto& [path, value] : survey) {
    const bool is_item = path.find(u"ItemStruct/") != path.npos;
    if ((is_item && items_overrun) || IsInStraySample(tree, file, path)) value.clear();
  }
}

}  // namespace cux::fuzz
