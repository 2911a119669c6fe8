/*
 * Runs small hand-made inputs through the framework beneath the parsers: format detection on raw
 * bytes, a binary leaf block, root parsers without a file, and modification status trees. The
 * detection tests also check which type an opened document ends up with. The block and root tests
 * call private interfaces directly, and many of their steps depend on the stream position or the
 * object lifetimes that the step before has left.
 */
#include <gtest/gtest.h>

#include "paths/factory/detection.h"
#include "paths/parsers/block_parser.h"
#include "paths/parsers/root_parser.h"
#include "support/client.h"
#include "support/files.h"
#include "support/tiff_builder.h"

namespace cux::test {
namespace {

// Makes two inherited members public, so that a test can create children and watch for a stale
// file kind without opening a file.
class BareRoot : public HostableRootParser {
 public:
  BareRoot() : HostableRootParser(kFormatJpeg) {}

  using HostableRootParser::file_kind_stale_;
  using HostableRootParser::NewChild;
};

TEST(Detection, GoesByTheFirstBytes) {
  struct Case {
    Blob head;
    u32 format;
    u32 detected;
  };
  // The brand alone gives the format here, while the detected type stays none until the longer
  // text follows the 24 bytes and 20 zeros, at offset 44.
  const Blob mov = "....ftypqt  ....qt  ZAEP";
  const Case cases[] = {
      {Hex("FFD8"), kFormatJpeg, kDetectedJpeg},
      {Hex("49492A00 08000000"), kFormatTiff, kDetectedTiff},
      {Hex("49492A00 10000000 5A520200"), kFormatZr2, kDetectedZr2},
      {Hex("4D4D002A 00000010 BAB0ACBB"), kFormatTiffRaw, kDetectedTiffRaw},
      {"II" + Le32(26) + "HEAPXMRT" + Le16(2) + Le16(1), kFormatZrw, kDetectedZrw},
      {"BM", kFormatBitmap, kDetectedBitmap},
      {mov, kFormatMov, kDetectedNone},
      {mov + Zeros(20) + "ZLCVZelnoAVC", kFormatMov, kDetectedMov},
      {"....ftypmp42....mp42hvc1ZAEP", kFormatMp4, kDetectedMp4},
      {"....ftypmp42....mp42avc1ifrmZAEP", kFormatMp4, kDetectedMp4},
      {"....ftypKTVC....KTVCmp42iso2", kFormatMp4, kDetectedProfessionalMovie},
      {"....ftypzrx ", kFormatZr3, kDetectedZr3},
      {Hex("FFD8") + "..ftypzrx ", kFormatJpeg, kDetectedJpeg},
      {"BM..ftypqt  ", kFormatBitmap, kDetectedBitmap},
      {"....ftypisom....isomiso2mp41", kFormatUnknown, kDetectedNone},
      {Hex("49492A"), kFormatUnknown, kDetectedNone},
      {Hex("49492B00 08000000"), kFormatUnknown, kDetectedNone},
      {"", kDetectionFailed, kDetectionFailed},
  };
  for (const Case& test : cases) {
    const auto stream = MemoryStream(test.head);
    EXPECT_EQ(DetectFileFormat(*stream), test.format) << test.head;
    EXPECT_EQ(DetectFileTypeCheck(*stream), test.detected) << test.head;
    // What the factory hands to the root that it opens in place of the root's own detection.
    if (const std::optional<u32> handed = FileTypeCheckOf(test.format)) {
      // A format with two possible types can have no handed answer: kFormatMov stands above with
      // both none and kDetectedMov, so a fixed value would fail one of the rows.
      EXPECT_EQ(*handed, test.detected) << test.head;
    }
  }
  EXPECT_EQ(Document::TryOpen("hello"), ResultNotSupported);
  EXPECT_EQ(Document::TryOpen(""), ResultNotSupported);
}

TEST(Detection, ARootThatOpensAgainLooksAgain) {
  // The factory's answer serves the first open only, even where the next is on the same stream.
  const Ref<CuxMemoryStream_i> stream = MemoryStream(BuildTiff({GrayImage()}));
  const Document file{Ref<CuxStream_i>(stream.Get())};
  EXPECT_EQ(file.Root().GetDetectedFileType(), kDetectedTiff);
  // The lead adds 2 + 2 + 4 = 8 bytes after the eight-byte TIFF header, so the first directory
  // starts at 16, as in the Zr2 row of the table above.
  const Blob zr2 = BuildTiff({GrayImage()}, Endian::Little, {.lead = "ZR" + Hex("0200") + Le32(0)});
  Must(stream->SetSize(0));
  Must(stream->Write(zr2.data(), zr2.size(), nullptr));
  Must(stream->SetPosition(0));
  Ref<CuxRootBlockParsePrivate_i> root;
  Must(file.Root().QueryInterface(CuxRootBlockParsePrivate_i::kIid,
                                  reinterpret_cast<void**>(root.Put())));
  Must(root->Open(stream.Get(), 0));
  EXPECT_EQ(file.Root().GetDetectedFileType(), kDetectedZr2);
}

TEST(Detection, UsesTheExtensionOnlyWithoutASignature) {
  const TempFolder folder;
  const auto detect = [&](const char* name, const char* bytes) {
    const auto file = New<CuxFileStream_i>(ClassId::FileStream);
    Must(file->Open(folder.Add(name, bytes).u16string().c_str(), kOpenRead, true));
    return DetectFileFormat(*file);
  };
  // RIFF matches no signature, so the name decides, whatever its case. In the checks below, BM
  // outranks .asf, and a .jpg name is not enough without JPEG bytes.
  EXPECT_EQ(detect("clip.AVI", "RIFF"), kFormatAvi);
  EXPECT_EQ(detect("clip.asf", "BM"), kFormatBitmap);
  EXPECT_EQ(detect("clip.jpg", "RIFF"), kFormatUnknown);
}

TEST(BinaryBlock, IsKeptReplacedAndRemovedWhole) {
  const auto block = New<Block>(ClassId::BinaryBlockParser);
  const Tree tree(block);
  EXPECT_EQ(tree.Get("/"), "ParseResultNotBound");
  EXPECT_EQ(tree.Set("/", Array(VariantType::Short, {1})), ParseResultBadValueType);
  EXPECT_EQ(tree.Set("/", Bytes8("12345")), ResultOk);
  EXPECT_EQ(tree.GetBytes("/"), "12345");
  EXPECT_EQ(tree.GetTree("/").Flags(), "modified resized");
  EXPECT_EQ(tree.Get("/ifd"), "ParseResultNotFound");
  EXPECT_EQ(tree.Exists("/$(IFD)"), "ResultPathNoMacroTable");

  const auto stream = MemoryStream("abc");
  // The length runs past the three bytes, so Init reports a bad format, yet the block then writes
  // the stream's abc in place of 12345.
  EXPECT_EQ(block->Init(stream.Get(), kBigEndian, 0, 0xFFFFFFFF), ParseResultBadFormat);
  EXPECT_EQ(tree.Written(), "abc");
  Must(stream->SetPosition(1));
  Must(block->Init(stream.Get(), kBigEndian, 0, 2));
  u32 offset = 0;
  // The block holds bc and writes it at position 3, which is reported as 2 because offsets count
  // from the base of 1. Rebase takes that place over, so xy later lands at 3 and 4 and leaves abc
  // alone.
  Must(block->WriteAt(stream.Get(), 1, &offset));
  EXPECT_EQ(offset, 2);
  Must(block->Rebase(stream.Get(), 1));
  Must(tree.Set("/", Bytes8("xy")));
  Must(block->WriteInPlace(stream.Get()));
  EXPECT_EQ(ContentOf(*stream), "abcxy");

  EXPECT_EQ(tree.Remove("/"), ResultOk);
  EXPECT_EQ(tree.Exists("/"), "false");
  EXPECT_EQ(tree.Written(), "xy");
}

TEST(BlockParser, ALeafTakesOnlyItsOwnIndex) {
  const auto block = New<Block>(ClassId::BinaryBlockParser);
  const auto path = ParsedPath(u"ifd/ifd[0]/ifd[*]/ifd[1]/ifd[0][1]", kFormatNone);
  for (u64 i = 0; i < path->GetCount(); ++i) {
    // A leaf is a single value, so no index, [0] and the wildcard fit (elements 0 to 2), while [1]
    // and a second index are out of range.
    EXPECT_EQ(block->CheckLeafIndex(path->GetAt(i)), i < 3 ? ResultOk : ParseResultOutOfRange) << i;
  }
}

TEST(RootParser, CollectsIndexesAndRefusesNullChildren) {
  const auto root = MakeObject<BareRoot>();
  const auto path = ParsedPath(u"[2]ifd[0][3]", kFormatNone);
  u32 occurrence = 0;
  // The old entries must vanish: a call that appended would give 7, 7, 7, 0, 3.
  std::vector<u32> indexes = {7, 7, 7};
  Must(root->CollectBlockIndexes(path->Current(), &occurrence, &indexes));
  EXPECT_EQ(occurrence, 2);
  EXPECT_EQ(indexes, (std::vector<u32>{0, 3}));
  EXPECT_EQ(root->AttachChildParser(nullptr), ParseResultNullArgument);
  EXPECT_EQ(root->CreateChildParser(ClassId::BinaryBlockParser, nullptr), ParseResultNullArgument);
}

TEST(RootParser, KeepsCopiesOfItsSettingsInKeyOrder) {
  const auto config = As<CuxBaseParseConfig_i>(MakeObject<BareRoot>());
  const Value value = Long(1);
  for (const u32 key : {7, 0, 3}) Must(config->SetConfig(key, value.Get()));
  // Changing the value after it was stored shows that the settings hold a copy: reading key 7 back
  // into the same object gives 1 again, not 2.
  Must(value->SetLong(2));
  Must(config->GetConfig(7, value.Get()));
  EXPECT_EQ(Describe(*value), "Long 1");
  Value keys;
  Must(config->GetConfigKeys(keys.Put()));
  EXPECT_EQ(Describe(*keys), "Long[0,3,7]");
  Must(config->RemoveConfig(7));
  EXPECT_EQ(config->GetConfig(7, value.Get()), ParseResultNotFound);
  EXPECT_EQ(config->SetConfig(7, nullptr), ParseResultInvalidRequest);
}

TEST(RootParser, NoticesReachTheOutermostRootWhileItLives) {
  auto host = MakeObject<BareRoot>();
  auto hosted = MakeObject<BareRoot>();
  Must(hosted->SetParent(host.Get()));
  const auto block = As<CuxBaseParsePrivate_i>(hosted->NewChild(ClassId::BinaryBlockParser));
  Must(block->NotifyChange(kFileKindMayChange, false));
  EXPECT_TRUE(host->file_kind_stale_);
  EXPECT_FALSE(hosted->file_kind_stale_);
  // The hosted root does not keep its host alive, so from here on it is the outermost one and
  // takes the notice itself.
  host.Reset();
  Must(block->NotifyChange(kFileKindMayChange, false));
  EXPECT_TRUE(hosted->file_kind_stale_);
  hosted.Reset();
  EXPECT_EQ(block->NotifyValue(1), ResultOk);
}

TEST(ModificationStatus, FindsChildrenByKindAndOccurrence) {
  const Ref<Status> status = NewStatus(1, {});
  for (const u32 kind : {5, 6, 5}) Must(status->AddChild(NewStatus(kind, {}).Get()));
  // Occurrences count from 0 among children of the same kind: the second 5 is the child at
  // position 2, and a third does not exist.
  EXPECT_EQ(FindStatus(*status, 5, 1).Get(), ChildStatus(*status, 2).Get());
  EXPECT_EQ(FindStatus(*status, 6, kNoOccurrence).Get(), ChildStatus(*status, 1).Get());
  EXPECT_FALSE(FindStatus(*status, 5, 2));
  EXPECT_EQ(ParserBoundary([&] { StatusFlags(*status, 2); }), ParseResultBadValueType);
}

}  // namespace
}  // namespace cux::test
