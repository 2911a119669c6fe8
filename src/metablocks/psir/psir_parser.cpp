/*
 * Edits an image resource block by resource id and, through indexes, by single bytes. The private
 * overrides all work on one decoded list, resources_, which Decode fills and Encode writes back.
 * Reading and removal presume that the resource exists, which PartCount tells, whereas SetElement
 * checks the id itself and can add a resource.
 */
#include "metablocks/psir/psir_parser.h"

#include <algorithm>

#include "cux/class_ids.h"
#include "metablocks/splice.h"
#include "paths/interfaces/parser_types.h"
#include "paths/model/selection.h"
#include "runtime/value/values.h"

namespace cux::metablocks::psir {
namespace {

constexpr u16 kEditableResourceIds[] = {
    0x03F0,           // Caption.
    0x03FC,           // An older caption.
    kIptcResourceId,  // IPTC datasets.
    0x040A,           // Copyright flag.
    0x040B,           // Copyright URL.
    0x040C,           // Thumbnail.
    0x0422,           // Exif data.
    0x0424,           // XMP packet.
    0x0425,           // Digest of the IPTC datasets.
};

u16 IdOf(u32 key) { return static_cast<u16>(key); }

// One index swaps that byte for all the new bytes, so the length can change: index 1 of {1, 2, 3}
// set to {8, 9} gives {1, 8, 9, 3}. Several indexes need exactly one byte each. An index equal to
// the size appends, so empty data accepts index 0 alone.
Bytes Edited(Bytes data, std::span<const u32> indexes, const Bytes& bytes) {
  Require(AllBelow(indexes, data.size() + 1), ParseResultNotFound);
  if (indexes.size() == 1) {
    Splice(data, indexes.front(), bytes);
  } else {
    Scatter(data, indexes, bytes);
  }
  return data;
}

}  // namespace

CuxPSIRParser::CuxPSIRParser()
    : Extended(Traits{.class_id = ClassId::PSIRParser,
                      .parser_type = kPsirParserType,
                      .status_kind = Key::Psir,
                      .get_at_file_root = ParseResultNotImplemented,
                      .set_at_file_root = ParseResultInvalidRequest,
                      .exists_checks_occurrence = false}) {}

// Unlike the IPTC parser, this one minds a missing path before it minds not being open.
Result CuxPSIRParser::RemoveAt(CuxPathBlockList_i* path) {
  return path ? DecodedBlockParser::RemoveAt(path) : ParseResultNullArgument;
}

Result CuxPSIRParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  if (!modified && !size_changed && !removed) return ParseResultNullArgument;
  if (Outgrown()) flags_.size_changed = true;
  if (modified) *modified = flags_.modified;
  if (size_changed) *size_changed = flags_.size_changed;
  if (removed && ReportsRemoval()) *removed = true;
  return ResultOk;
}

Result CuxPSIRParser::SetMinimumLength(u32 length) {
  // A length below the content is raised to it: 200 against 500 bytes of content reserves 500.
  reserved_ = std::max<u64>(ContentSize(), length);
  return ResultOk;
}

std::optional<u64> CuxPSIRParser::PartCount(u32 key) const {
  const Bytes* data = resources_.Find(IdOf(key));
  return data ? std::optional<u64>(data->size()) : std::nullopt;
}

std::vector<u32> CuxPSIRParser::ListedKeys() const {
  std::vector<u32> keys;
  // Keys come in table order, not file order, and a repeated id is listed once.
  for (const u16 id : kEditableResourceIds) {
    if (resources_.Find(id)) keys.push_back(id);
  }
  return keys;
}

void CuxPSIRParser::GetElement(u32 key, const Selectors& selectors, CuxVariant_i& out) const {
  const Bytes bytes = Selected(*resources_.Find(IdOf(key)), selectors);
  DecodeArray(VariantType::Undefined, bytes, kHostOrder, out);
}

void CuxPSIRParser::RemoveElement(u32 key, const Selectors& selectors) {
  Bytes rest = Unselected(*resources_.Find(IdOf(key)), selectors);
  if (rest.empty()) {
    // Delete drops every resource with this id, while Set changes the first alone.
    resources_.Delete(IdOf(key));
  } else {
    resources_.Set(IdOf(key), std::move(rest));
  }
}

void CuxPSIRParser::CheckValueType(CuxVariant_i& value) const {
  Require(ShapeOf(value).IsBytes(), ParseResultBadValueType);
}

void CuxPSIRParser::SetElement(u32 key, const Selectors& selectors, CuxVariant_i& value) {
  const u16 id = IdOf(key);
  Require(std::ranges::count(kEditableResourceIds, id) != 0, ParseResultNotFound);
  Bytes data = OpaqueBytesOf(value);
  if (!selectors.empty()) {
    // After a removal the old bytes no longer count: an indexed set starts from empty data.
    const Bytes* present = flags_.removed ? nullptr : resources_.Find(id);
    data = Edited(present ? *present : Bytes(), selectors, data);
  }
  resources_.Set(id, std::move(data));
  if (!flags_.removed) return;
  // Any other editable resource still in the list goes now; ids outside the table stay.
  for (const u16 other : kEditableResourceIds) {
    if (other != id) resources_.Delete(other);
  }
}

}  // namespace cux::metablocks::psir
