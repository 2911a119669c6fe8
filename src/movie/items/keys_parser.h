#pragma once

#include "movie/lists/list_parser.h"

namespace cux::movie {

/// Setting or removing "title" must not hit "title.main", so only a read falls back to a prefix.
enum class KeyMatch { Exact, ExactOrPrefix };

/// The key table: version, flags and a count, then one box for each key. An item names its key by
/// the entry's position plus one.
class CuxAtomKeysBlockParser
    : public Extended<CuxAtomBlockParser, CuxBaseAtomKeysBlockParsePrivate_i> {
 public:
  CuxAtomKeysBlockParser();

  Result FindKeyIndex(const char16_t* key, u32* position) override;
  Result GetKeyCount(u32* count) override;

  ChangeFlags Flags() override { return BoxParser::Flags() |= children_.Flags(); }

  std::optional<u32> FindKey(std::u16string_view key, KeyMatch match);
  u32 KeyCount() const { return children_.Count(); }
  /// An entry that is not yet in the table.
  Ref<BoxNode> NewKey(const char16_t* key);
  void RemoveKey(u32 position);

 protected:
  Result Parse() override;
  void WritePayload(const Sink& sink) override;
  Ref<BoxParser> NewOfKind() override { return MakeObject<CuxAtomKeysBlockParser>(); }
  bool TakesNewBoxes() override { return true; }
  /// New keys go in front of the mark, and nothing addresses the bytes of a table.
  bool TailKeepsPlace() override { return false; }

 private:
  u32 version_and_flags_ = 0;
};

}  // namespace cux::movie
