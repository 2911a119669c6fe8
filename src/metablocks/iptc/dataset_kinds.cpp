#include "metablocks/iptc/dataset_kinds.h"

#include <algorithm>

namespace cux::metablocks::iptc {
namespace {

constexpr u8 kTexts[] = {
    3,   5,   7,   8,   10,  15,  22,  // Object type and name, status, urgency, category, fixture.
    30,  35,  37,  38,  40,  42,       // Release, expiration, instructions, action.
    55,  60,  62,  63,  65,  70,  75,  // Creation dates and times, program, object cycle.
    90,  92,  95,  100, 101, 103,      // Place, transmission reference.
    105, 110, 115, 116, 120, 121,      // Headline, credit, source, copyright, captions.
    130, 131, 135,                     // Image type and orientation, language.
    150, 151, 152, 153, 154,           // Audio.
};

constexpr u8 kRepeatableTexts[] = {
    4,  12, 20,  25,   // Attributes, subjects, further categories, keywords.
    26, 27,            // Content locations.
    45, 47, 50,        // References.
    80, 85, 118, 122,  // By-lines and their titles, contacts, writers.
};

/// Record version, rasterised caption, and the preview with its format.
constexpr u8 kBinaries[] = {0, 125, 200, 201, 202};

}  // namespace

DatasetKind KindOfDataset(u8 number) {
  if (std::ranges::binary_search(kTexts, number)) return DatasetKind::Text;
  if (std::ranges::binary_search(kRepeatableTexts, number)) return DatasetKind::RepeatableText;
  if (std::ranges::binary_search(kBinaries, number)) return DatasetKind::Binary;
  return DatasetKind::Unknown;
}

}  // namespace cux::metablocks::iptc
