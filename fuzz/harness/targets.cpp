/*
 * Ties each fuzz target's name to the function that exercises the library, the one that supplies
 * starting subjects and, for some, one that invents new subjects. Target::Named finds an entry of
 * the table, Run puts one input through it, and Seeds prepares the starting inputs. An input is a
 * subject, mostly a whole file, joined with a script; Input::Split and Joined convert between the
 * two forms.
 */
#include "harness/targets.h"

#include <algorithm>
#include <random>

#include "cux/exports.h"
#include "harness/exercise.h"
#include "harness/finding.h"
#include "harness/path_texts.h"
#include "harness/random_boxes.h"
#include "harness/random_jpegs.h"
#include "harness/random_tiffs.h"
#include "harness/seed_files.h"
#include "harness/xmp_packets.h"
#include "paths/factory/detection.h"
#include "support/faulty_stream.h"

namespace cux::fuzz {
namespace {

// With the bare subject this makes nine seeds each, so the ten JPEG files give 90.
constexpr int kScriptsPerSubject = 8;

// clang-format off
constexpr std::u16string_view kXmpPaths[] = {
    u"/ifd/xmp", u"/ifd/xmp/t:A", u"/ifd/xmp/<xmpstruct>t:B/t:C", u"/ifd/xmp/<xmpbag>t:C/{uint=1}",
    u"/ifd/xmp/<xmpalt>t:A/{'de'}", u"/ifd/xmp/<xmpalt>dc:title/{'en'}", u"/ifd/xmp/dc:title"};

constexpr std::u16string_view kJpegPaths[] = {
    u"/$(IFD)", u"/$(EXIF)", u"/$(GPS)", u"/$(MAKERNOTE)", u"/$(1stIFD)", u"/$(1stIFD)/image",
    u"/$(2ndIFD)/{uint=1}", u"/$(IFD)/{uint=315}", u"/$(XMP)", u"/$(XMP)/xmp:Label", u"/$(IRB)",
    u"/$(IIM)", u"/$(IIM)/{uint=120}", u"/$(IIM-HASH)", u"/$(PSIR)", u"/$(HEAP)", u"/app0",
    u"/app0/version", u"/app0/image", u"/app1", u"/app1/tiff", u"/app2/icc", u"/app2/flashpix",
    u"/app2/mpf", u"/app2/unknown", u"/app5", u"/app13", u"/com", u"/sof", u"/dri", u"/vgaimage",
    u"/fullhdimage", u"/optionaldata", u"/optionaldata/{uint=3}", u"/optionaldata/optionalxmp",
    u"/optionaldata/{uint=245}/{uint=7}"};

// Serves three targets: tiff, zr2 and tiff_raw. Some numbers match the seeds: 120 is the caption
// in Datasets, 1061 a block of ImageResources and 3 the record that Trailer is given.
constexpr std::u16string_view kTiffPaths[] = {
    u"/$(IFD)", u"/$(EXIF)", u"/$(GPS)", u"/$(MAKERNOTE)", u"/$(1stIFD)", u"/$(2ndIFD)/{uint=1}",
    u"/$(3rdIFD)/image", u"/$(IFD)/{uint=315}", u"/$(IFD)/image", u"/$(XMP)", u"/$(XMP)/xmp:Label",
    u"/$(IPTC)", u"/$(IPTC)/{uint=120}", u"/$(PSIR)", u"/$(PSIR)/{uint=1061}", u"/ifd/heap",
    u"/image", u"/optionaldata", u"/optionaldata/{uint=3}", u"/optionaldata/optionalxmp",
    u"/optionaldata/{uint=245}/{uint=7}"};

constexpr std::u16string_view kZrwPaths[] = {
    u"/$(IMGPROP)", u"/$(DECAMERA)", u"/$(DECAMERASPEC)", u"/$(DECONFIG)", u"/$(DEMEASUREDINFO)",
    u"/$(MODELID)", u"/$(MODELNAME)", u"/$(XMP)/xmp:Label", u"/ZRWImage", u"/ZRWPreview",
    u"/ZRWThumbnail", u"/optionaldata", u"/optionaldata/{uint=3}",
    u"/optionaldata/{uint=245}/{uint=7}"};

constexpr std::u16string_view kZr3Paths[] = {
    u"/$(IFD)", u"/$(IFD)/{uint=315}", u"/$(EXIF)", u"/$(GPS)", u"/$(MAKERNOTE)", u"/$(THM)",
    u"/$(THM)/app1/ifd/{uint=315}", u"/$(XMP)", u"/$(XMP)/xmp:Label", u"/moov/ZelnoMetadata",
    u"/moov/trak/Samples/[1]Sample", u"/moov/[2]trak/Samples/Sample/Metadata"};

// Shared by mov and mp4. The paths into ilst name a locale both by code, as DE and deu, and by
// index, as 1 and 1, the two ways in which LocalizedMeta stores them.
constexpr std::u16string_view kMoviePaths[] = {
    u"/$(THM)", u"/$(IFD)", u"/$(IFD)/{uint=315}", u"/$(GPS)", u"/$(XMP)", u"/$(XMP)/xmp:Label",
    u"/moov/udta", u"/moov/uuid", u"/moov/udta/ZLOP/{uint=0x74657374}", u"/moov/udta/ZLDM",
    u"/moov/udta/ZLFB/UID", u"/moov/udta/ZLLG/GammaSetting", u"/moov/udta/auth/Author",
    u"/moov/udta/cprt/Copyright", u"/moov/udta/urat/StarRating", u"/moov/udta/loci/Name",
    u"/moov/udta/modl/ModelName", u"/moov/udta/free", u"/moov/meta", u"/moov/meta/keys/mdta",
    u"/moov/meta/ctry", u"/moov/meta/lang", u"/moov/meta/ilst['key:title']",
    u"/moov/meta/ilst['key:artist']", u"/moov/meta/ilst['key:title,ctry:DE,lang:deu']",
    u"/moov/meta/ilst['key:rating,ctry:1,lang:1']", u"/moov/meta/ilst['index:1']",
    u"/moov/meta/ilst/ItemStruct/name", u"/moov/meta/ilst/ItemStruct/itif"};

constexpr std::u16string_view kBitmapPaths[] = {
    u"/$(BMPHDR)", u"/$(BMPCORE)", u"/$(BMPCORE)/width", u"/$(BMPINFO)", u"/$(BMPINFO)/width"};
// clang-format on

/// Files of other formats are left to their own targets.
template <FormatCode kFormat, const auto& kKnownPaths>
void ExerciseFormat(std::string_view file, Script script) {
  // Detection works on a stream over a copy; ExerciseFile gets the original bytes.
  test::FaultyStream stream{test::Blob(file)};
  if (DetectFileFormat(stream) == kFormat) ExerciseFile(file, script, kKnownPaths);
}

void ExercisePacket(std::string_view packet, Script script) {
  // The packet is wrapped into a file first, which is why the paths for this target start at
  // /ifd/xmp.
  ExerciseFile(FileAround(packet), script, kXmpPaths);
}

// A new entry needs a name of its own, since the search stops at the first match. The targets
// path, zrw and bitmap give no inventor, so their invent_subject is null and must be tested before
// a call.
constexpr Target kTargets[] = {
    {"path", ExercisePathText, PathSeeds},
    {"xmp", ExercisePacket, XmpSeeds, RandomPacket},
    {"jpeg", ExerciseFormat<kFormatJpeg, kJpegPaths>, JpegSeeds, RandomJpeg},
    {"tiff", ExerciseFormat<kFormatTiff, kTiffPaths>, TiffSeeds, RandomTiff},
    {"zr2", ExerciseFormat<kFormatZr2, kTiffPaths>, Zr2Seeds, RandomZr2},
    {"tiff_raw", ExerciseFormat<kFormatTiffRaw, kTiffPaths>, TiffRawSeeds, RandomTiffRaw},
    {"zrw", ExerciseFormat<kFormatZrw, kZrwPaths>, ZrwSeeds},
    {"zr3", ExerciseFormat<kFormatZr3, kZr3Paths>, Zr3Seeds, RandomZr3},
    {"mov", ExerciseFormat<kFormatMov, kMoviePaths>, MovSeeds, RandomMov},
    {"mp4", ExerciseFormat<kFormatMp4, kMoviePaths>, Mp4Seeds, RandomMp4},
    {"bitmap", ExerciseFormat<kFormatBitmap, kBitmapPaths>, BitmapSeeds},
};

}  // namespace

const Target& Target::Named(std::string_view name) {
  const Target* target = std::ranges::find(kTargets, name, &Target::name);
  // Must come before the dereference: for an unknown name the pointer is the end of the table, and
  // only Expect keeps it from being used.
  Expect(target != std::end(kTargets), "the target exists", name);
  return *target;
}

void Target::Run(std::string_view input) const {
  const auto [subject, script] = Input::Split(input);
  // Taken before the exercise, so that objects which the caller already holds do not count as left
  // over.
  const u32 living_objects = GetLivingObjectCount();
  exercise(subject, Script(script));
  Expect(GetLivingObjectCount() == living_objects, "no object is left alive");
}

std::vector<std::string> Target::Seeds() const {
  std::vector<std::string> seeds;
  // Default-seeded on purpose of repetition: each call yields the same scripts in the same order,
  // and adding a subject changes the scripts of those behind it.
  std::mt19937 random;
  for (const std::string& subject : subjects()) {
    seeds.push_back(subject);
    for (int i = 0; i < kScriptsPerSubject; ++i) {
      seeds.push_back(Input{subject, RandomScript(random)}.Joined());
    }
  }
  return seeds;
}

}  // namespace cux::fuzz
