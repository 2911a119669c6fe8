/*
 * Decides which boxes of a movie may be set or removed, by comparing a path with a fixed table for
 * MOV or MP4. An entry covers its own box and whatever lies below it.
 */
#include "movie/roots/editable_paths.h"

#include <algorithm>

#include "paths/model/path_step.h"

namespace cux::movie {
namespace {

// Puts Key::Moov in front, so kMoov<Key::Udta, Key::XmpBox> has three steps. The arrays are
// static, which keeps the spans in the tables valid.
template <u32... kKeys>
constexpr u32 kMoov[] = {Key::Moov, kKeys...};

constexpr CuxEditablePropInfo kMovTable[] = {
    {kMoov<Key::Udta, Key::XmpBox>},
    {kMoov<Key::Udta, Key::ZLTH, Key::ZLDA>},
    {kMoov<Key::Meta>},
    {.steps = kMoov<Key::Udta, Key::ZLOP>, .allows_remove = false},
};

constexpr CuxEditablePropInfo kMp4Table[] = {
    {kMoov<Key::Uuid, Key::XmpBox>},
    {kMoov<Key::Uuid, Key::ZLTH, Key::ZLDA>},
    {kMoov<Key::Meta>},
    {.steps = kMoov<Key::Uuid, Key::UuidData>, .allows_remove = false, .ignores_indexes = true},
    {.steps = kMoov<Key::Uuid, Key::ZLOP>, .allows_remove = false, .ignores_indexes = true},
    {kMoov<Key::Udta>},
};

bool Matches(const CuxEditablePropInfo& editable, CuxPathBlockList_i* path) {
  PathStep step(path);
  for (std::size_t i = 0; i < editable.steps.size(); ++i) {
    // The first step is already at the cursor, so only later ones advance. A path that ends early
    // does not match.
    if (i != 0 && !step.Advance()) return false;
    if (!step.Is(editable.steps[i]) || step.Occurrence() != 0) return false;
    if (!editable.ignores_indexes && !HasLeafIndex(step.Element())) return false;
  }
  return true;
}

}  // namespace

EditablePaths MovEditablePaths() { return kMovTable; }
EditablePaths Mp4EditablePaths() { return kMp4Table; }

bool CheckEditable(EditablePaths table, CuxPathBlockList_i* path, EditOperation operation) {
  return std::ranges::any_of(table, [&](const CuxEditablePropInfo& editable) {
    return (operation == EditOperation::Set || editable.allows_remove) && Matches(editable, path);
  });
}

}  // namespace cux::movie
