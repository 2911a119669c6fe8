/*
 * Changes seeds box by box: each round lists the boxes of the file as it now stands, replaces one
 * with a variant of itself and passes the difference in length on to the boxes around it. A
 * replacement shifts what follows it, so positions are found anew for every round and never kept
 * between rounds.
 */
#include "harness/random_boxes.h"

#include <algorithm>
#include <cctype>

#include "harness/seed_files.h"
#include "support/box_builder.h"

namespace cux::fuzz {
namespace {

using namespace test;

constexpr std::size_t kFieldSize = 4;
constexpr std::size_t kHeaderSize = 2 * kFieldSize;
constexpr unsigned kMaxChanges = 8;
constexpr unsigned kMaxNewBytes = 40;

enum class Change {
  Drop,
  Repeat,
  PrependOther,
  Retype,
  Widen,
  Cut,
  AppendZeros,
  PrependFree,
  Missize,
  Count,
};

struct Place {
  std::size_t start;
  std::size_t size;

  // The strict comparison keeps a box from holding itself. Comparing starts is enough, since
  // FindBoxes looks for inner boxes only within the bounds of the outer one.
  bool Holds(const Place& other) const { return start < other.start && other.start < start + size; }
};

/// An item's type is a number, so it is known by its first child.
bool LooksLikeBox(std::string_view box) {
  const auto is_letter = [](unsigned char c) { return std::isalnum(c) || c == ' ' || c == '_'; };
  return std::ranges::all_of(box.substr(kFieldSize, kFieldSize), is_letter) ||
         box.find("data") == kHeaderSize + kFieldSize;
}

/// Adds the boxes at any depth between two positions. Fields may lie in front of them.
void FindBoxes(std::string_view file, std::size_t at, std::size_t end, std::vector<Place>& found) {
  while (at + kHeaderSize <= end) {
    const std::size_t size = NumberAt(file, at, kFieldSize, Endian::Big);
    // Sizes 0 and 1, which have special meanings in the format, are below 8 and rejected here. The
    // loop condition keeps end - at from wrapping.
    if (size < kHeaderSize || size > end - at || !LooksLikeBox(file.substr(at, size))) {
      // Moving on by one byte gets past fields before the first child: four zero bytes of version
      // and flags take four steps.
      ++at;
      continue;
    }
    found.push_back({at, size});
    FindBoxes(file, at + kHeaderSize, at + size, found);
    at += size;
  }
}

/// What takes the place of `box`.
Blob Changed(const Blob& box, const Blob& other, std::mt19937& random) {
  const Blob type = box.substr(kFieldSize, kFieldSize);
  const Blob payload = box.substr(kHeaderSize);
  const std::size_t count = random() % kMaxNewBytes;
  switch (static_cast<Change>(random() % static_cast<unsigned>(Change::Count))) {
    case Change::Drop:
      return {};
    case Change::Repeat:
      return box + box;
    case Change::PrependOther:
      return other + box;
    case Change::Retype:
      return Box(other.substr(kFieldSize, kFieldSize), payload);
    case Change::Widen:
      return LargeBox(type, payload);
    case Change::Cut:
      // Without the minimum a short payload would wrap: 10 bytes and a count of 25 leave an empty
      // payload.
      return Box(type, payload.substr(0, payload.size() - std::min(count, payload.size())));
    case Change::AppendZeros:
      return Box(type, payload + Zeros(count));
    case Change::PrependFree:
      return FreeBox(kHeaderSize + count) + box;
    default:
      // Missize ends up here. One time in four the stated size is 0, otherwise it is off by -20 to
      // +19; the box keeps its real length, so the sizes around it do not move.
      return Patched(box, 0, Be32(random() % 4 == 0 ? 0 : box.size() + count - kMaxNewBytes / 2));
  }
}

void ChangeOneBox(Blob& file, std::mt19937& random) {
  std::vector<Place> places;
  // The first box says which format the file has.
  FindBoxes(file, NumberAt(file, 0, kFieldSize, Endian::Big), file.size(), places);
  // Also keeps the modulo below from dividing by zero.
  if (places.empty()) return;
  const Place place = places[random() % places.size()];
  const Place other = places[random() % places.size()];
  const Blob changed =
      Changed(file.substr(place.start, place.size), file.substr(other.start, other.size), random);
  file.replace(place.start, place.size, changed);
  for (const Place& outer : places) {
    if (!outer.Holds(place)) continue;
    // Outer boxes start before the replaced one, so their positions still hold. An outer size of
    // 100 becomes 112 when a box of 20 bytes grows to 32.
    file.replace(outer.start, kFieldSize, Be32(outer.size + changed.size() - place.size));
  }
}

template <std::vector<Blob> (*kSeeds)()>
Blob ChangedSeed(std::mt19937& random) {
  // Each instantiation has its own static, so every format builds its seeds once.
  static const std::vector<Blob> seeds = kSeeds();
  Blob file = seeds[random() % seeds.size()];
  for (auto left = 1 + random() % kMaxChanges; left > 0; --left) ChangeOneBox(file, random);
  return file;
}

}  // namespace

Blob RandomMov(std::mt19937& random) { return ChangedSeed<MovSeeds>(random); }
Blob RandomMp4(std::mt19937& random) { return ChangedSeed<Mp4Seeds>(random); }
Blob RandomZr3(std::mt19937& random) { return ChangedSeed<Zr3Seeds>(random); }

}  // namespace cux::fuzz
