/*
 * Reads and writes the key table and finds, creates and removes its entries. The fixed header is
 * handled here, while the entries behind it are left to the base class as ordinary boxes. Searches
 * give positions among the entries that are not removed, so a removal shifts those behind it.
 */
#include "movie/items/keys_parser.h"

#include "movie/items/key_node.h"
#include "movie/tree/box_types.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

constexpr u64 kTableHeaderSize = 8;

}  // namespace

CuxAtomKeysBlockParser::CuxAtomKeysBlockParser() { reserved_ = kTableHeaderSize; }

// The entries run to the end of the box, whatever the count says.
Result CuxAtomKeysBlockParser::Parse() {
  if (payload_.length < kTableHeaderSize) return ParseResultBadFormat;
  version_and_flags_ = ReadIntAt<u32>(*stream_, payload_.offset, kBigEndian);
  return ParseBoxes(kTableHeaderSize);
}

void CuxAtomKeysBlockParser::WritePayload(const Sink& sink) {
  WriteExact(sink.stream, ToBytes(version_and_flags_, kBigEndian));
  // The count is taken from the present entries; Parse does not keep the stored one.
  WriteExact(sink.stream, ToBytes(KeyCount(), kBigEndian));
  CuxAtomBlockParser::WritePayload(sink);
}

Result CuxAtomKeysBlockParser::FindKeyIndex(const char16_t* key, u32* position) {
  return ParserBoundary([&] {
    Required(key);
    Required(position) = kNoPosition;
    *position = FindKey(key, KeyMatch::ExactOrPrefix).value_or(kNoPosition);
  });
}

Result CuxAtomKeysBlockParser::GetKeyCount(u32* count) {
  return ParserBoundary([&] { Required(count) = KeyCount(); });
}

std::optional<u32> CuxAtomKeysBlockParser::FindKey(std::u16string_view key, KeyMatch match) {
  std::optional<u32> by_prefix;
  u32 next = 0;
  for (const Ref<BoxNode>& node : children_.All()) {
    if (node->Removed()) continue;
    // A box of another type takes a position too, although it can never match.
    const u32 position = next++;
    auto* entry = dynamic_cast<CuxAtomMdtaNode*>(node.Get());
    if (!entry || (by_prefix && entry->PayloadSize() == 0)) continue;
    const std::u16string text = entry->KeyText();
    if (text == key) return position;
    // An exact match further on still wins. With "title.main" before "title", a search for "title"
    // gives 1; with "title.main" alone it gives 0, or nothing if the match must be exact.
    if (!by_prefix && text.starts_with(key)) by_prefix = position;
  }
  return match == KeyMatch::ExactOrPrefix ? by_prefix : std::nullopt;
}

Ref<BoxNode> CuxAtomKeysBlockParser::NewKey(const char16_t* key) {
  // An entry without a text would make every search that reaches it fail.
  Require(*key != 0, ParseResultInvalidRequest);
  const Ref<CuxVariant_i> text = NewVariant();
  Check(text->SetText(key));
  Ref<BoxNode> entry = CreateNodeForType(Key::Mdta, ChildContext());
  entry->Create(Key::Mdta);
  Check(entry->Set({}, *text, kNoLimit));
  return entry;
}

void CuxAtomKeysBlockParser::RemoveKey(u32 position) {
  ExpectEdits();
  Check(children_.At(position)->Erase({}, kNoLimit));
}

}  // namespace cux::movie
