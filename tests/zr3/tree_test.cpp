/*
 * Checks that a ZR3 file is presented as a tree of boxes, fields, table entries and samples, and
 * that damaged input ends in a defined result. The tests build files in memory, from SampleZr3()
 * or from hand-made boxes that FileOf puts behind a file type box, and ask a Document for paths.
 * Get, Names and Exists answer with text, for errors too, so the Expect helpers only compare
 * strings. Expected media offsets are computed from the position of 'mdat' in the same bytes.
 */
#include <gtest/gtest.h>

#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"
#include "support/zr3_builder.h"

namespace cux::test {
namespace {

const std::string kMaker = "/moov/ZelnoMetadata";
const std::string kTables = "/moov/trak/mdia/minf/stbl";
const std::string kRaw = kTables + "/stsd/ZRAW";
// Indexes count from 0, so this is the second track; trak without an index, as in kTables, is the
// first.
const std::string kSound = "/moov/[1]trak/mdia/minf/stbl/stsd";
const std::string kTimed = "/moov/[2]trak/Samples/[0]Sample";

const std::string kNotFound = "ParseResultNotFound";
const std::string kNotImplemented = "ParseResultNotImplemented";
const std::string kBadFormat = "ParseResultBadFormat";

using Cases = std::initializer_list<std::pair<std::string, std::string>>;

// Appends each path to base. A failed Get gives the name of its result code, so a case can expect
// an error in the same way as a value.
void ExpectValues(const Tree& tree, const std::string& base, Cases cases) {
  for (const auto& [path, value] : cases) EXPECT_EQ(tree.Get(base + path), value) << base << path;
}

void ExpectNames(const Tree& tree, const std::string& base, Cases cases) {
  for (const auto& [path, names] : cases) EXPECT_EQ(tree.Names(base + path), names) << base << path;
}

void ExpectExists(const Tree& tree, const std::string& base, Cases cases) {
  for (const auto& [path, is] : cases) EXPECT_EQ(tree.Exists(base + path), is) << base << path;
}

// A further 'ftyp' in boxes comes second and is found as [1]ftyp.
Document FileOf(const Blob& boxes) { return Document(Zr3FileType() + boxes); }

// The payload starts 12 bytes behind the first letter of the type: 4 bytes for "mdat" and 8 for
// the long size. The first match counts, so these letters must not occur earlier in the file.
std::size_t MediaOffset(const Blob& file) { return file.find("mdat") + 12; }
std::string Position(std::size_t offset) { return "ULongLong " + std::to_string(offset); }

TEST(Zr3Root, DescribesTheFile) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  EXPECT_EQ(file.Root().GetFileFormat(), 10U);
  EXPECT_EQ(file.Root().GetDetectedFileType(), kDetectedZr3);
  EXPECT_EQ(file.Root().GetFileKind(), 0x917U);
  EXPECT_EQ(file.Root().GetModelId(), 0x421U);
  EXPECT_EQ(file.Root().SetByteOrder(kBigEndian), ParseResultNotImplemented);
  EXPECT_EQ(file.Root().LoadAll(), ResultOk);
  EXPECT_EQ(file.Flags(), "");

  // Without the two 'free' boxes and the long form of the 'mdat' header.
  std::uint64_t size = 0;
  EXPECT_EQ(file.Root().GetSize(&size), ResultOk);
  EXPECT_EQ(size, bytes.size() - 256 - 64 - 8);

  // A file type box alone names no model, so the id is 0 and the kind drops from 0x917 to 0x900.
  const Document bare = FileOf({});
  EXPECT_EQ(bare.Root().GetFileKind(), 0x900U);
  EXPECT_EQ(bare.Root().GetModelId(), 0U);
}

TEST(Zr3Root, RefusesRequestsWithoutFileOrArgument) {
  const auto unopened = New<CuxRootBlockParse_i>(ClassId::ZRXParser);
  EXPECT_EQ(Tree(unopened).Get("/moov"), "ParseResultNotOpened");
  EXPECT_EQ(unopened->Save(nullptr), ParseResultNotOpened);

  const Document file = FileOf({});
  EXPECT_EQ(file.Root().GetValue(u"/ftyp/MajorBrand", nullptr), ParseResultNullArgument);
  EXPECT_EQ(file.Root().Exists(u"/ftyp", nullptr), ParseResultNullArgument);
}

TEST(Zr3Boxes, AreListedAndSelected) {
  const Document file(SampleZr3());
  // Names gives an index only to children that share a name, as the three tracks do. A type can
  // also be listed by its number: 2843244922 is 0xA978797A, which starts with the non-ASCII byte
  // A9.
  ExpectNames(file, "",
              {{"/",
                "ftyp moov XMP PreviewImages ApplicationInfo ZelnoExtendedMetadata uuid free mdat "
                "Unknown"},
               {"/moov", "ZelnoMetadata mvhd [0]trak [1]trak [2]trak"},
               {kMaker,
                "UuidData ZLCV ZCTP ZTBO free ZMT1 ZMT2 ZMT3 ZMT4 ZMTA ZLMI ZLFB ZLOK ZLCM ZLID "
                "udta THMB skip"},
               {"/moov/trak", "tkhd edts {uint=2843244922} mdia Samples"},
               {"/uuid", "UuidData Unknown"},
               {kMaker + "/udta/urat", "Unknown"},
               {"/free", kNotImplemented}});
  // An index may stand before a name or behind it, and [*] settles on the first match, so trak[*]
  // yields track 1.
  ExpectValues(file, "",
               {{"/", kNotImplemented},
                {"/moov", kNotImplemented},
                {"/mdat", kNotImplemented},
                {"/moov/[2]trak/tkhd/TrackID", "Long 3"},
                {"/moov[0]/trak[*]/tkhd/TrackID", "Long 1"},
                {"/moov/[3]trak/tkhd/TrackID", kNotFound},
                {"/moov[1]/mvhd/Timescale", kNotFound},
                {"/moov/trak/tkhd[1]/TrackID", kNotFound},
                {"/Unknown/Size", kNotFound},
                {kMaker + "/udta/urat/StarRating", kNotFound}});
  EXPECT_EQ(file.GetBytes("/Unknown"), "end");
  // 0x736B6970 is "skip" in ASCII, so the number of a type reaches the same box as its name.
  EXPECT_EQ(file.GetBytes(kMaker + "/{uint=0x736B6970}"), "kept");
  ExpectExists(file, "", {{"/", "true"}, {"/mdat", "true"}, {"/moov/udta/manu", "false"}});
  EXPECT_EQ(file.Remove("/moov/trak"), ParseResultFailed);
  EXPECT_EQ(file.Remove("/free"), ParseResultNotImplemented);
  EXPECT_EQ(file.Set("/moov", Long(1)), ParseResultNotImplemented);
  EXPECT_EQ(file.Flags(), "");

  // A box without children makes Names fail, while an empty payload reads as "Empty".
  const Document empty = FileOf(Box("moov") + Box("free"));
  EXPECT_EQ(empty.Names("/moov"), "ResultNullArgument");
  EXPECT_EQ(empty.Get("/free"), "Empty");
}

TEST(Zr3Boxes, WhatIsNoBoxIsUnknown) {
  // In order: a size below the 8-byte header, a size one byte past the end, a type of zeros, long
  // sizes of 0 and 15 that are below the 16-byte header, a long size that would overflow when
  // added to an offset, a header cut before its long size, and a 'uuid' whose 5 bytes cannot hold
  // the 16-byte identifier. The bytes must come back whole, header included.
  for (const Blob& rest :
       {Be32(4) + "moov", Be32(9) + "moov", Be32(8) + Zeros(4), Be32(1) + "moov" + Be64(0),
        Be32(1) + "moov" + Be64(15), Be32(1) + "moov" + Be64(~0ULL), Be32(1) + "moov",
        Box("uuid", "short")}) {
    const Document file = FileOf(rest);
    EXPECT_EQ(file.Names("/"), "ftyp Unknown");
    EXPECT_EQ(file.GetBytes("/Unknown"), rest);
  }

  // The size 0 reaches to the end of the file, which a box inside another may not.
  const Blob open_ended = Be32(0) + "ZLOK" + Be32(5);
  EXPECT_EQ(FileOf(open_ended).Get("/ZLOK/Mark"), "Long 5");
  EXPECT_EQ(FileOf(Box("moov", open_ended) + Box("free")).Names("/moov"), "Unknown");
}

TEST(Zr3Boxes, NestingIsBounded) {
  constexpr std::size_t kDepth = 100'000;
  Blob nested;
  // Writes the headers from the outside in. The first claims 800000 bytes, the whole blob, and the
  // last claims 8, its own header, so the sizes are consistent and only the depth is extreme.
  for (std::size_t left = kDepth; left != 0; --left) nested += Be32(8 * left) + "moov";
  const Document file = FileOf(nested);
  std::uint64_t size = 0;
  // A walk over the whole tree must give up at some depth, since recursion into each box could
  // exhaust the stack. A path of two levels still works.
  EXPECT_EQ(file.Root().LoadAll(), ParseResultBadFormat);
  EXPECT_EQ(file.Root().GetSize(&size), ParseResultBadFormat);
  EXPECT_EQ(file.Names("/moov/moov"), "moov");
}

TEST(Zr3Boxes, AreReadOnlyAsFarAsNeeded) {
  Blob boxes = Zr3FileType() + Box("ZLOK", Be32(5));
  for (int i = 0; i < 1000; ++i) boxes += Box("free");
  FaultyStream source(boxes);
  // Without the second pair of parentheses the line would declare a function with a parameter
  // named source. The stream is declared first, so it outlives the document.
  const Document file((Ref<CuxStream_i>(&source)));
  // Opening reads as well, so counting starts anew here. Three reads suffice only if the search
  // ends at 'ZLOK' and does not walk the 1000 boxes behind it.
  source.reads = 0;
  EXPECT_EQ(file.Get("/ZLOK/Mark"), "Long 5");
  EXPECT_EQ(source.reads, 3U);
  ExpectExists(file, "", {{"/[999]free", "true"}, {"/[1000]free", "false"}});
}

TEST(Zr3Fields, StandardBoxes) {
  const Document file(SampleZr3());
  // Brands are four letters read as a big-endian number: 1769172845 is 0x69736F6D, "isom". The
  // creation time 4294967296 is 2^32 and needs the 64-bit times of version 1, so reading only 32
  // bits would fail here. Fixed-point values stay raw: the rate 65536 is 1.0 in 16.16.
  ExpectValues(file, "",
               {{"/ftyp/MajorBrand", "Long 2054322208"},
                {"/ftyp/CompatibleBrands", "Long[2054322208,1769172845]"},
                {"/uuid/UuidData", "Byte[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]"},
                {"/moov/mvhd/Version", "Byte 1"},
                {"/moov/mvhd/CreationTime", "ULongLong 4294967296"},
                {"/moov/mvhd/Rate", "SLong 65536"},
                {"/moov/mvhd/[0]Reserved", "Undefined[0,0]"},
                {"/moov/mvhd/Matrix", "SLong[65536,0,0,0,65536,0,0,0,1073741824]"},
                {"/moov/mvhd/NextTrackID", "Long 4"},
                {"/moov/[1]trak/edts/elst/Entry/SegmentDuration", "ULongLong 3"},
                {"/moov/[1]trak/mdia/minf/smhd/Balance", "SShort -256"},
                {"/moov/[2]trak/tref/cdsc/TrackIDs", "Long[1,2]"}});
  // The height 262144000 is 4000 * 65536. The language packs three letters into 5 bits each: 5575
  // is 5 * 1024 + 14 * 32 + 7, which gives "eng". A space in a type becomes an underscore in the
  // path, as in url_.
  ExpectValues(file, "/moov/trak/",
               {{"tkhd/Flags", "Long 7"},
                {"tkhd/Duration", "Long 6"},
                {"tkhd/Layer", "SShort -2"},
                {"tkhd/Height", "Long 262144000"},
                {"edts/elst/Entry/MediaInteger", "Short 1"},
                {"mdia/mdhd/Language", "Short 5575"},
                {"mdia/hdlr/Name", "Text Handler"},
                {"mdia/minf/vmhd/Opcolor", "Short[1,2,3]"},
                {"mdia/minf/dinf/dref/url_/Location", kNotFound},
                {"mdia/minf/dinf/dref/[1]url_/Location", "Text there"},
                {"mdia/minf/dinf/dref/urn_/Name", "Text name"},
                {"mdia/minf/dinf/dref/urn_/Location", "Text place"},
                {"mdia/minf/stbl/stts/Entry/SampleCount", "Long 6"},
                {"mdia/minf/stbl/stsc/[1]Entry/FirstChunk", "Long 3"},
                {"mdia/minf/stbl/stsc/[2]Entry/FirstChunk", kNotFound}});
  ExpectValues(file, kSound,
               {{"/twos/ChannelCount", "Short 2"},
                {"/twos/SampleRate", "Long 3145728000"},
                {"/[1]twos/BytesPerSample", "Long 3"},
                {"/in24/NumberOfChannels", "Short 2"},
                {"/tmcd/FrameDuration", "SLong 1001"},
                {"/tmcd/NumFrames", "SByte -2"}});
  EXPECT_EQ(file.Names("/moov/trak/tkhd"),
            "Version Flags CreationTime ModificationTime TrackID [0]Reserved Duration [1]Reserved "
            "Layer AlternateGroup Volume [2]Reserved Matrix Width Height");
}

TEST(Zr3Fields, MakerBoxes) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  // ModelID 1057 is 0x421, the number GetModelId returns for the same file. The box offset points
  // at the header of 'mdat', 16 bytes before its payload: size 4, type 4, long size 8.
  ExpectValues(file, kMaker,
               {{"/ZLCV/CreatorVersion", "Text ZelnoZR3_001"},
                {"/ZCTP/[1]ZCDT/ContentDatatype", "Long 17"},
                {"/ZTBO/[2]TopLevelBox/BoxOffset", Position(MediaOffset(bytes) - 16)},
                {"/ZLMI/ModelID", "Long 1057"},
                {"/ZLFB/Version", "Long 1"},
                {"/ZLFB/PreID", "Byte[3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3]"},
                {"/ZLCM/TakeNumber", "Text take1234"},
                {"/ZLCM/ShotNumber", "Text shoté"},
                {"/ZLCM/LensSqueezeFactor", "Byte 2"},
                {"/ZLID/Length", "Undefined[19]"},
                {"/THMB/ColorSpace", "Short 1"}});
  EXPECT_EQ(file.GetBytes(kMaker + "/ZLID/ExtentionIdentifier"), "extid");
  EXPECT_EQ(file.GetBytes("/ApplicationInfo/ApplicationData"), "app");
  EXPECT_EQ(file.GetBytes("/PreviewImages/[1]PRVW/PreviewImageData"), "pixels");
  ExpectValues(file, "",
               {{"/ZelnoExtendedMetadata/ZLOK/Mark", "Long 9"},
                {"/PreviewImages/PreviewImagesEntryCount", "Long 2"},
                {"/moov/[2]trak/mdia/minf/stbl/stsd/ZTMD/[1]Metadata/MetadataSize", "Long 24"}});
}

TEST(Zr3Fields, CodecHeaders) {
  const Document file(SampleZr3());
  // PlaneNum is 3, so [2]Plane is the last and [3]Plane is not found. A single number takes no
  // index and a field has no children, so PlaneNum[1] and PlaneNum/Size are not found either.
  ExpectValues(
      file, kRaw,
      {{"/Compressorname", "Text Raw codec"},
       {"/DisplayInfoExistance", "Short 1"},
       {"/ZMP1/PlaneNum", "Byte 3"},
       {"/ZMP1/BayerType", "Byte 2"},
       {"/ZMP1/DwtLevel", "Byte 3"},
       {"/ZMP1/TileHOverlap", "Byte 1"},
       {"/ZMP1/TileVOverlap", "Byte 0"},
       {"/ZMP1/[1]Reserved", "Undefined[252]"},
       {"/ZMP1/[2]Reserved", "Undefined[0,0,0,0]"},
       {"/ZMP1/[2]Plane/SampleHeight", "Byte 2"},
       {"/ZMP1/[3]Plane", kNotFound},
       {"/ZMP1/PlaneNum[1]", kNotFound},
       {"/ZMP1/PlaneNum/Size", kNotFound},
       {"/ZMP1/MainExtension/UserInfoFlag", "Byte 1"},
       {"/ZMP1/MainExtension/BufferModelInfo/TimeScale", "Long 6"},
       {"/ZMP1/MainExtension/BitDepthTransformationInfo/BitDepthBeforeTransformation", "Byte 14"},
       {"/ZMP1/MainExtension/UserInfo/[4]Payload/UserDataPayloadByte", "Byte 111"},
       {"/ZMP1/MainExtension/UserInfo/Padding", "Undefined[0,0,0]"},
       {"/UMP1/[1]Reserved", "Undefined[160]"},
       {"/UMP1/MainUcExtensionHeader", "Undefined[171]"},
       {"/ZPI1/ZPISubHeaderFlag", "Byte 1"},
       {"/ZPI1/AuxType", "Byte 18"},
       {"/ZPI1/[2]Reserved", "Undefined[52,86,120]"},
       {"/ZPI1/ZPIMainExtensionHeader", "Undefined[205]"},
       {"/[1]ZPI1/QuantizationType", "Byte 7"},
       {"/[2]ZPI1/QuantizationType", kNotFound},
       {"/JPEG/Revision", "Short 2"},
       {"/ZDI1/IAD1/ImageArea/ImageAreaY1", "Short 4"},
       {"/ZDI1/IAD1/[1]ObArea/ObAreaX0", "Short 9"},
       {"/ZDI1/IAD1/AvailableArea/AvailableAreaX1", "Short 15"}});
  EXPECT_EQ(file.Names(kRaw + "/ZMP1"),
            "MarkerCodeMainHeader MainHeaderLength Revision [0]Reserved FrameWidth FrameHeight "
            "TileWidth TileHeight BitDepth PlaneNum BayerType CtMode DwtLevel TileHOverlap "
            "TileVOverlap [1]Reserved SubHeaderPartLength MainExtensionFlag [2]Reserved [0]Plane "
            "[1]Plane [2]Plane MainExtension");
}

TEST(Zr3Fields, AreReadOnlyAndWhole) {
  const Document file(SampleZr3());
  for (const std::string& path : {kMaker + "/ZCTP/MainShootingMode", kRaw + "/ZMP1/PlaneNum",
                                  kMaker + "/ZLCV/CreatorVersion", kRaw + "/Reserved"}) {
    EXPECT_EQ(file.Set(path, Long(1)), ParseResultNotImplemented) << path;
    EXPECT_EQ(file.Remove(path), ParseResultNotImplemented) << path;
    EXPECT_EQ(file.Names(path), kNotImplemented) << path;
  }
  // Exists accepts an index into the two brands, although Get does not hand out a single element.
  EXPECT_EQ(file.Get("/ftyp/CompatibleBrands[1]"), kNotFound);
  ExpectExists(file, "/ftyp/",
               {{"CompatibleBrands[1]", "true"},
                {"CompatibleBrands[*]", "true"},
                {"CompatibleBrands[2]", "false"},
                {"MajorBrand[1]", "false"}});
}

TEST(Zr3Fields, FollowTheLengthOfThePayload) {
  const Blob head = Zeros(8);
  // Two counts are chosen to overflow 32 bits: 0x40000001 sizes of 4 bytes make 0x100000004, which
  // wraps to the 4 bytes present, and 0x20000001 offsets of 8 bytes wrap to the 8 bytes present.
  // The 'elst' box claims two entries but has the 12 bytes of one, and "endless" lacks its closing
  // NUL. In the 'ftyp' box of 10 bytes, the 2 bytes behind the fixed fields are too few for a
  // brand and are listed as Unknown.
  const std::pair<Blob, Cases::value_type> cases[] = {
      {Box("ftyp", Zeros(8)), {"/[1]ftyp", "MajorBrand MinorVersion"}},
      {Box("ftyp", Zeros(10)), {"/[1]ftyp", "MajorBrand MinorVersion CompatibleBrands Unknown"}},
      {Box("cdsc", Zeros(3)), {"/cdsc", "Unknown"}},
      {Box("ZLOK", Zeros(3)), {"/ZLOK", kBadFormat}},
      {FullBox("urn ", 0, 0, "endless"), {"/urn_", kBadFormat}},
      {FullBox("elst", 0, 0, Be32(2) + Zeros(12)), {"/elst", kBadFormat}},
      {FullBox("stsz", 0, 0, Be32(0) + Be32(0x40000001) + Be32(1)), {"/stsz", kBadFormat}},
      {FullBox("co64", 0, 0, Be32(0x20000001) + Be64(1)), {"/co64", kBadFormat}},
      {SampleSizeBox({}), {"/stsz", "Version Flags SampleSize SampleCount"}},
      {Box("twos", head + Be16(1) + Zeros(35)), {"/twos", kNotImplemented}},
      {Box("twos", head + Be16(2) + Zeros(34)), {"/twos", kNotImplemented}},
      {Box("in24", head + Be16(1) + Zeros(18)), {"/in24", kNotImplemented}},
      {Box("in24", head), {"/in24", kBadFormat}},
  };
  for (const auto& [box, listing] : cases) ExpectNames(FileOf(box), "", {listing});
  EXPECT_EQ(FileOf(Box("ftyp", Zeros(10))).Get("/[1]ftyp/CompatibleBrands"), "Long[]");
}

TEST(Zr3Fields, SizeAndOffsetTables) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  // Table entries are addressed like boxes: the six sizes end at [5]Sample. The entry itself has
  // no value, only its field does.
  ExpectValues(file, kTables,
               {{"/stsz/[5]Sample/EntrySize", "Long 60"},
                {"/stsz/Sample/EntrySize", "Long 10"},
                {"/stsz/[6]Sample/EntrySize", kNotFound},
                {"/stsz/[1]Sample", kNotImplemented},
                {"/stsz/[1]Sample/EntrySize/Size", kNotFound},
                {"/co64/[2]Entry/ChunkOffset", Position(MediaOffset(bytes) + 200)}});
  ExpectNames(
      file, "",
      {{kTables + "/co64", "Version Flags EntryCount [0]Entry [1]Entry [2]Entry [3]Entry"},
       {kTables + "/stsz/[1]Sample", "EntrySize"},
       {kTables + "/stsz/[1]Sample/EntrySize", kNotFound},
       {"/moov/[2]trak/mdia/minf/stbl/stsz", "Version Flags SampleSize SampleCount Sample"}});
  ExpectExists(file, kTables, {{"/stsz/[1]Sample", "true"}, {"/stsz/[1]Sample/Offset", "false"}});
  // Table entries refuse edits with another result than the fields of boxes do.
  EXPECT_EQ(file.Set(kTables + "/stsz/[0]Sample/EntrySize", Long(1)), ResultNotSupported);
  EXPECT_EQ(file.Remove(kTables + "/co64/[0]Entry"), ResultNotSupported);
}

TEST(Zr3Samples, AreFoundThroughTheTables) {
  const Blob bytes = SampleZr3();
  const std::size_t media = MediaOffset(bytes);
  const Document file(bytes);
  // An offset is the start of a chunk plus the sizes of the samples before it in that chunk. The
  // second run of 'stsc' starts at chunk 3, so the four chunks hold 2, 2, 1 and 1 of the six
  // samples, and sample 5 is alone in the last one. Sample needs its index here: unlike trak, it
  // does not default to the first.
  ExpectValues(file, "/moov/",
               {{"trak/Samples/[3]Sample/Offset", Position(media + 130)},
                {"trak/Samples/[3]Sample/Size", "ULongLong 40"},
                {"trak/Samples/[5]Sample/Offset", Position(media + 300)},
                {"[1]trak/Samples/[2]Sample/Offset", Position(media + 388)},
                {"trak/Samples", kNotImplemented},
                {"trak/Samples/[6]Sample", "ParseResultOutOfRange"},
                {"trak/Samples/Sample/Offset", "ParseResultOutOfRange"},
                {"trak/Samples/[0]Sample/Offset/Size", kNotFound},
                {"trak/Samples/[0]Sample/Metadata", kNotFound}});
  EXPECT_EQ(file.GetBytes("/moov/trak/Samples/[1]Sample"), bytes.substr(media + 10, 20));
  ExpectNames(file, "/moov/",
              {{"[2]trak/Samples", "[0]Sample"}, {"trak/Samples/[0]Sample", "Offset Size"}});
  // Exists turns an index past the end into false, where Get reports out of range.
  ExpectExists(file, "/moov/trak/Samples/",
               {{"[5]Sample/Size", "true"}, {"[6]Sample", "false"}, {"[0]Sample/Width", "false"}});
  EXPECT_EQ(file.Remove("/moov/trak/Samples/[0]Sample"), ResultNotSupported);
}

TEST(Zr3Samples, LieWhereAMovieReaderFindsThem) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  std::string ours;
  for (int i = 0; i < 6; ++i) {
    const std::string sample = "/moov/trak/Samples/[" + std::to_string(i) + "]Sample";
    // Cuts off "ULongLong ", which is 10 characters long, and leaves the digits.
    const auto number = [&](const char* name) { return file.Get(sample + name).substr(10); };
    ours += number("/Size") + "," + number("/Offset") + "\n";
  }
  // An independent reader must find the same packets. Stream 0 is the first track, and ours copies
  // the form of the csv output: size, position, line end.
  EXPECT_EQ(
      RunTool("ffprobe -v quiet -select_streams 0 -show_entries packet=size,pos -of csv=p=0 in",
              bytes),
      ours);
}

TEST(Zr3Samples, TimedMetadataHasRecords) {
  const Blob bytes = SampleZr3();
  const Document file(bytes);
  ExpectNames(file, kTimed,
              {{"", "Offset Size Metadata"},
               {"/Metadata", "{uint=0x00000001} {uint=0x00000003}"},
               {"/Metadata/{uint=3}", "Offset Size"},
               {"/Metadata/{uint=3}/Size", ""}});
  ExpectValues(file, kTimed + "/Metadata/",
               {{"{uint=3}/Size", "ULongLong 24"},
                {"{uint=3}/Offset", Position(MediaOffset(bytes) + 416)},
                {"{uint=2}", kNotFound}});
  EXPECT_EQ(file.GetBytes(kTimed + "/Metadata/{uint=1}"), TimedRecord(1, Pattern(8, 2)));
  // The records fill the sample from end to end, so both paths give the same bytes.
  EXPECT_EQ(file.GetBytes(kTimed + "/Metadata"), file.GetBytes(kTimed));

  const std::size_t last_record = MediaOffset(bytes) + 416;
  // The last record has 24 bytes and ends the sample. A size of 20 leaves 4 bytes over, 28 reaches
  // 4 bytes past the end, and 0 would never move a loop forward. The lookup asks for record 1,
  // which lies before the damage, so the whole list has to be checked before an answer is given.
  for (const int size : {0, 7, 20, 28}) {
    const Document broken(Patched(bytes, last_record, Le32(size)));
    EXPECT_EQ(broken.Exists(kTimed + "/Metadata/{uint=1}"), kBadFormat) << size;
  }
}

TEST(Zr3Samples, InconsistentTables) {
  const Blob sizes = SampleSizeBox({1, 2, 3});
  const Blob chunks = ChunkOffsetBox({8, 16});
  const Blob run = SampleToChunkBox({{1, 1}});
  const Blob narrow_chunks = FullBox("stco", 0, 0, Be32(2) + Be32(8) + Be32(16));
  // Sample 1 is looked up with sizes 1, 2, 3 and chunks at 8 and 16. Runs must start at chunk 1
  // and rise, and may not place more samples than there are sizes: 2 in each of 2 chunks is 4, one
  // too many. A later run that starts at chunk 0 is ignored. With chunk 1 empty and three samples
  // in chunk 2, sample 1 lies behind sample 0 of size 1, at 16 + 1 = 17. Where both offset tables
  // exist, the 64-bit one wins.
  const std::pair<Blob, std::string> second_offsets[] = {
      {SampleToChunkBox({{2, 1}}) + sizes + chunks, kBadFormat},
      {SampleToChunkBox({{1, 1}, {1, 1}}) + sizes + chunks, kBadFormat},
      {SampleToChunkBox({{1, 2}}) + sizes + chunks, kBadFormat},
      {run + CommonSampleSizeBox(1, 0xFFFFFFFF) + chunks, kBadFormat},
      {run + sizes, kNotFound},
      {SampleToChunkBox({{1, 1}, {0, 9}}) + sizes + chunks, "ULongLong 16"},
      {SampleToChunkBox({{1, 0}, {2, 3}}) + sizes + chunks, "ULongLong 17"},
      {SampleToChunkBox({}) + sizes + chunks, "ULongLong 0"},
      // 32-bit chunk offsets, where there are no others.
      {run + sizes + narrow_chunks, "ULongLong 16"},
      {run + sizes + narrow_chunks + ChunkOffsetBox({8, 24}), "ULongLong 24"},
      {run + sizes + FullBox("stco", 0, 0, Be32(3) + Be32(8) + Be32(16)), kBadFormat},
      {run + sizes + Box("stco", "cut"), kBadFormat},
  };
  for (const auto& [tables, offset] : second_offsets) {
    EXPECT_EQ(FileOf(Zr3Track("vide", tables)).Get("/trak/Samples/[1]Sample/Offset"), offset);
  }

  // Sample 0 claims 4294967295 bytes, far beyond the file. The two chunks take one sample each, so
  // sample 2 has a size but no chunk and reads as empty.
  const Document huge = FileOf(Zr3Track("meta", run + SampleSizeBox({~0U, 1, 2}) + chunks));
  EXPECT_EQ(huge.Get("/trak/Samples/[0]Sample"), kBadFormat);
  EXPECT_EQ(huge.Names("/trak/Samples/[0]Sample/Metadata"), kBadFormat);
  EXPECT_EQ(huge.Get("/trak/Samples/[2]Sample"), "Undefined[]");
  EXPECT_EQ(
      FileOf(Zr3Track("vide", run + SampleSizeBox({}) + ChunkOffsetBox({}))).Names("/trak/Samples"),
      "ResultNullArgument");
}

}  // namespace
}  // namespace cux::test
