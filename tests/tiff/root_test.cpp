/*
 * Builds small TIFF files in memory, opens them as a Document and checks what the root tells of
 * the file, which pages it lists, and what edits and saves do to them. Most tests take the same
 * path: build the bytes, edit through paths, save, then read the result back through a fresh
 * Document or through IfdView, which looks at the raw directories. The last tests use the root's
 * private interfaces to open a second file on the same root, or to host the structure inside a
 * larger stream. Tests that inspect Content() after an edit depend on a save having come first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "paths/changes/change_flags.h"
#include "paths/interfaces/format_interfaces.h"
#include "paths/interfaces/parser_interfaces.h"
#include "runtime/io/stream_io.h"
#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"

namespace cux::test {
namespace {

constexpr const char* kArtist = "/ifd/{ushort=0x013B}";

// The number goes into tag 0x0129 for PageNumbers to read, and it also picks the picture: the
// image of Page(3) is compared with Pattern(256, 3).
Ifd Page(std::uint32_t number) { return GrayImage(number).Shorts(0x0129, {number}); }
Blob ThreePages() { return BuildTiff({Page(1), Page(2), Page(3)}); }

// Joins the page numbers in chain order and stops at the first index that gives no short, be it a
// missing page or one without the tag. It takes just the last character of each value, so numbers
// must have one digit: a page numbered 12 would count as "2".
std::string PageNumbers(const Tree& file) {
  std::string numbers;
  for (int i = 0;; ++i) {
    const std::string value = file.Get("/[" + std::to_string(i) + "]ifd/{ushort=0x0129}");
    if (!value.starts_with("Short ")) return numbers;
    numbers += value.back();
  }
}

TEST(TiffRoot, DescribesTheFileWithoutReadingItsImage) {
  // The strip holds 1,048,576 bytes, so the limit of 16384 bytes read at the end can hold only if
  // opening and measuring leave the picture alone. The stream is declared before the document and
  // so is destroyed after it.
  FaultyStream stream(BuildTiff({GrayImage().Strips({Pattern(1 << 20)})}, Endian::Big));
  const Document file{Ref<CuxStream_i>(&stream)};
  EXPECT_EQ(file.Root().GetFileFormat(), 1u);
  EXPECT_EQ(file.Root().GetParserType(), 1u);
  EXPECT_EQ(file.Root().GetDetectedFileType(), kDetectedTiff);
  EXPECT_EQ(file.Root().GetByteOrder(), kBigEndian);
  EXPECT_EQ(file.Names("/"), "[0]ifd");
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(WrittenSizeOf(file.Root()), stream.content.size());
  EXPECT_LT(stream.bytes_read, 16384u);
}

TEST(TiffRoot, ChecksTheChainWhenItOpens) {
  const Blob header = "II" + Le16(42);
  // Offset 8 lies right behind the header, where the first directory starts, so the second page's
  // link closes a loop.
  EXPECT_EQ(Document::TryOpen(BuildTiff({Page(1), Page(2).Link(8)})), ParseResultBadFormat);
  // Two records of 12 bytes and the link need 28 bytes behind the count, but 12 are there.
  EXPECT_EQ(Document::TryOpen(header + Le32(8) + Le16(2) + Zeros(12)), ParseResultBadFormat);
  EXPECT_EQ(Document::TryOpen(header + Le32(0xFFFFFFF0) + Zeros(8)), ParseResultBadFormat);
  // A first offset of 0 means no pages at all; the file still opens and shows its trailer.
  EXPECT_EQ(Document(header + Le32(0) + SampleTrailer()).Names("/"), "optionaldata");

  // A link past the data merely ends the chain after a sound page, while a first offset past the
  // data, as above, refuses the file. The save then writes 0 in place of the stray link.
  const Document dangling(BuildTiff({Page(1).Link(100000)}));
  EXPECT_EQ(dangling.Names("/"), "[0]ifd");
  ASSERT_EQ(dangling.Set(kArtist, Text("Somebody")), ResultOk);
  EXPECT_EQ(IfdView(dangling.SavedCopy()).Link(), 0u);
}

// Two properties add up in the kind: 16 bits add 1 and an Exif directory adds 2, so 0x308 becomes
// 0x309 and then 0x30B.
TEST(TiffRoot, FileKindFollowsExifAndBitDepth) {
  const Document file(BuildTiff({GrayImage()}));
  EXPECT_EQ(file.Root().GetFileKind(), 0x308u);
  ASSERT_EQ(file.Set("/ifd/{ushort=0x0102}", Short(16)), ResultOk);
  EXPECT_EQ(file.Root().GetFileKind(), 0x309u);
  ASSERT_EQ(file.Set("/ifd/exif/{ushort=0x9003}", Text("2020:01:02 03:04:05")), ResultOk);
  EXPECT_EQ(file.Root().GetFileKind(), 0x30Bu);
  EXPECT_EQ(file.SavedAndReopened().Root().GetFileKind(), 0x30Bu);

  // Here the bit depth is stored as a long instead of a short. The kind falls back to plain TIFF,
  // and the Exif value set before asking does not change that.
  const Document odd(BuildTiff({GrayImage().Longs(0x0102, {8})}));
  EXPECT_EQ(odd.Set("/ifd/exif/{ushort=0x8827}", Short(200)), ResultOk);
  EXPECT_EQ(odd.Root().GetFileKind(), kFormatTiff);

  const Document camera(SampleTiff());
  EXPECT_EQ(camera.Root().GetFileKind(), 0x30Au);
  EXPECT_EQ(camera.Root().GetModelId(), 0x80000001u);
}

// The kind is that of the file as opened, as far as edits that tell of it have changed it since:
// a directory set from a value tells nothing, whatever it holds.
TEST(TiffRoot, FileKindFirstAskedAfterAnEditIsThatOfTheOpenAndWhatTheEditTold) {
  const Blob gray = BuildTiff({GrayImage()});
  const struct {
    const char* edit;
    Blob file;
    std::function<Result(const Document&)> make;
    std::uint32_t kind;
  } cases[] = {
      {"a value that tells nothing of the kind", gray,
       [](const Document& file) { return file.Set(kArtist, Text("Somebody")); }, 0x308},
      {"the bit depth", gray,
       [](const Document& file) { return file.Set("/ifd/{ushort=0x0102}", Short(16)); }, 0x309},
      {"a new Exif directory", gray,
       [](const Document& file) {
         return file.Set("/ifd/exif/{ushort=0x9003}", Text("2020:01:02 03:04:05"));
       },
       0x30A},
      {"the first directory replaced", gray,
       [](const Document& file) {
         // Setting the bit depth to 16 by its own path gives 0x309. The same depth inside a whole
         // directory leaves 0x308.
         const Document deep(BuildTiff({GrayImage().Shorts(0x0102, {16})}));
         return file.Set("/ifd", deep.GetValue("/ifd"));
       },
       0x308},
      {"the Exif directory removed", SampleTiff(),
       [](const Document& file) { return file.Remove("/ifd/exif"); }, 0x308},
  };
  for (const auto& [edit, bytes, make, kind] : cases) {
    SCOPED_TRACE(edit);
    const Document file(bytes);
    ASSERT_EQ(make(file), ResultOk);
    // This must be the first question about the kind for this document, or the case would test an
    // answer worked out before the edit.
    EXPECT_EQ(file.Root().GetFileKind(), kind);
  }
}

// What a root worked out about one file does not answer for the next, whether or not a client
// asked for it meanwhile.
TEST(TiffRoot, AReopenedRootTellsTheKindOfItsNewFile) {
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "asked before" : "not asked before");
    const Document file(SampleTiff());
    if (asked) {
      EXPECT_EQ(file.Root().GetFileKind(), 0x30Au);
    }
    const Ref<CuxMemoryStream_i> gray = MemoryStream(BuildTiff({GrayImage()}));
    // Opens the second file on the same root object. An answer kept from the sample would show as
    // 0x30A.
    Must(As<CuxRootBlockParsePrivate_i>(Ref(&file.Root()))->Open(gray.Get(), 0));
    EXPECT_EQ(file.Root().GetFileKind(), 0x308u);
  }
}

TEST(TiffRoot, RefusesPathsThatLeadNowhere) {
  const Document file(ThreePages());
  // Get and Remove share one expected result, while Set has its own because it may create what is
  // missing. With three pages, index 3 is the next free place, so "/[3]ifd" gets as far as the
  // check of the value, and {uint=0x10000} fails because a tag has 16 bits.
  const struct {
    const char* path;
    Result get_and_remove;
    Result set;
  } cases[] = {
      {"/gps", ParseResultNotFound, ParseResultNotImplemented},
      {"/image", ParseResultNotFound, ParseResultNotImplemented},
      {"/gps[1]", ParseResultOutOfRange, ParseResultOutOfRange},
      {"/ifd[1]/{ushort=256}", ParseResultOutOfRange, ParseResultOutOfRange},
      {"/[1]optionaldata", ParseResultOutOfRange, ParseResultOutOfRange},
      {"/[4]ifd/{ushort=256}", ParseResultNotFound, ParseResultNotFound},
      {"/[3]ifd", ParseResultNotFound, ParseResultBadValueType},
      {"/[3]ifd/{uint=0x10000}", ParseResultNotFound, ParseResultOutOfRange},
      {"/optionaldata", ParseResultNotFound, ParseResultBadValueType},
      {"/optionaldata/{uint=256}", ParseResultNotFound, ParseResultOutOfRange},
      {"@[2:1],/[3]ifd/{ushort=256}", ParseResultNotFound, ParseResultNotCreated},
      {"@[2:1],/optionaldata/{uint=3}", ParseResultNotFound, ParseResultNotCreated},
  };
  for (const auto& [path, get_and_remove, set] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(file.Get(path), ResultName(get_and_remove));
    EXPECT_EQ(file.Remove(path), get_and_remove);
    EXPECT_EQ(file.Set(path, Short(1)), set);
    EXPECT_EQ(file.Exists(path), "false");
  }
  EXPECT_EQ(file.Set("/", Short(1)), ParseResultNotImplemented);
  // All cases ran on one document, so this also shows that no refused Set left a page or a change
  // flag behind.
  EXPECT_EQ(file.Names("/"), "[0]ifd [1]ifd [2]ifd");
  EXPECT_EQ(file.Flags(), "");
}

TEST(TiffRoot, PagesCloseUpWhenOneIsRemoved) {
  // The first element spells out std::pair so that the list's type can be deduced; the others
  // follow it.
  for (const auto& [removed, left] :
       {std::pair{"/ifd", "23"}, {"/[1]ifd", "13"}, {"/[2]ifd", "12"}}) {
    SCOPED_TRACE(removed);
    const Document file(ThreePages());
    ASSERT_EQ(file.Remove(removed), ResultOk);
    EXPECT_EQ(PageNumbers(file), left);
    EXPECT_EQ(file.Names("/"), "[0]ifd [1]ifd");
    EXPECT_EQ(PageNumbers(file.SavedAndReopened()), left);
    EXPECT_EQ(PageNumbers(file), left);
    // Content() shows the removal because SavedAndReopened() saved into the document's own stream.
    // The second digit of `left` names the page now in second place: "23" expects the picture of
    // page 3, "12" that of page 2.
    EXPECT_EQ(IfdView(file.Content()).Next().Image(), Pattern(256, left[1] == '3' ? 3 : 2));
  }
}

TEST(TiffRoot, PagesAreAppendedAndReplaced) {
  const Blob original = BuildTiff({Page(1), Page(2), Page(3)}, Endian::Big, {.reversed = true});
  const Document file(original);
  const Value other = Document(BuildTiff({Ifd().Shorts(0x0129, {7})})).GetValue("/ifd");
  // Cutting off the 8 bytes of the header leaves bytes that begin with the directory, in the byte
  // order of the file they go into.
  const Blob bytes = BuildTiff({Ifd().Shorts(0x0129, {9})}, Endian::Big).substr(8);
  ASSERT_EQ(file.Set("/[1]ifd", other), ResultOk);
  ASSERT_EQ(file.Set("/[3]ifd/{ushort=0x0129}", Short(8)), ResultOk);
  // An index far behind the end appends. The pages go from 123 to 173, then 1738, then 17389.
  ASSERT_EQ(file.Set("/[20]ifd", Bytes8(bytes)), ResultOk);
  EXPECT_EQ(file.Set("/ifd", Document(SampleTiff()).GetValue("/ifd/gps")), ResultNoInterface);
  EXPECT_EQ(file.Flags(), "modified resized");
  EXPECT_EQ(PageNumbers(file.SavedAndReopened()), "17389");

  // The pages that stay keep their images where they were, and what is new goes behind them.
  const IfdView before(original);
  const IfdView first(file.Content());
  const IfdView third = first.Next().Next();
  EXPECT_EQ(first.Numbers(0x0111), before.Numbers(0x0111));
  EXPECT_EQ(third.Numbers(0x0111), before.Next().Next().Numbers(0x0111));
  EXPECT_EQ(third.Image(), Pattern(256, 3));
  EXPECT_GE(first.Next().Offset(), original.size());
  // The replaced page takes its picture with it: the saved file no longer holds those pixels.
  EXPECT_EQ(file.Content().find(Pattern(256, 2)), Blob::npos);
}

TEST(TiffRoot, APageSetFromAValueLeavesItsDataBehind) {
  // Offsets out of another file would point at bytes of this one.
  const Blob other = BuildTiff({Page(2).Sub(0x014A, Page(3)).Values(0xC000, kIfdField, {8})});
  const Document file(BuildTiff({Page(1)}));
  ASSERT_EQ(file.Set("/[1]ifd", Document(other).GetValue("/ifd")), ResultOk);
  // The same page as raw bytes, with everything that lay behind its directory. Its offsets count
  // from a header that is no longer there.
  ASSERT_EQ(file.Set("/[2]ifd", Bytes8(other.substr(8))), ResultOk);
  const Document saved = file.SavedAndReopened();
  EXPECT_EQ(PageNumbers(saved), "122");
  for (const char* page : {"/[1]ifd", "/[2]ifd"}) {
    // Strip offsets, strip byte counts and sub-directories are dropped by their tags; 0xC000 has
    // no such meaning, and its field type IFD marks it as an offset. Plain values such as the
    // width stay.
    for (const char* tag :
         {"/{ushort=273}", "/{ushort=279}", "/{ushort=330}", "/{ushort=0xC000}"}) {
      EXPECT_EQ(saved.Exists(std::string(page) + tag), "false") << page << tag;
    }
    EXPECT_EQ(saved.Get(std::string(page) + "/{ushort=256}"), "Short 16") << page;
  }
  EXPECT_EQ(IfdView(saved.Content()).Image(), Pattern(256, 1));
}

TEST(TiffRoot, NewFileIsBuiltFromNothing) {
  Ref<CuxRootBlockParse_i> root;
  Must(New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory)->CreateNew(kFormatTiff, root.Put()));
  // There is no stream behind this document, so Save() has nowhere to write and is refused below,
  // while SavedCopy() works.
  const Document file(root, nullptr);
  EXPECT_EQ(file.SavedCopy(), "II" + Le16(42) + Le32(0));
  // A second page cannot come before the first exists.
  EXPECT_EQ(file.Set("/[1]ifd/{ushort=256}", Short(1)), ParseResultInvalidRequest);
  EXPECT_EQ(root->SetByteOrder(2), ParseResultUnexpectedClass);
  ASSERT_EQ(root->SetByteOrder(kBigEndian), ResultOk);
  ASSERT_EQ(file.Set(kArtist, Text("Somebody")), ResultOk);
  ASSERT_EQ(file.Set("/optionaldata/{uint=3}", Bytes8("ABCDE")), ResultOk);
  EXPECT_EQ(file.Save(), ParseResultNullArgument);
  EXPECT_EQ(file.SavedCopy(), BuildTiff({Ifd().Ascii(0x013B, "Somebody")}, Endian::Big) +
                                  Trailer(TrailerRecord(3, "ABCDE")));
}

TEST(TiffRoot, CloneCarriesTheEditsAndOutlivesItsOriginal) {
  // The lambda destroys the document before the clone is used, so the unsaved edits and the
  // picture must be reachable through the clone alone.
  const Tree clone = [] {
    const Document file(ThreePages() + SampleTrailer());
    Must(file.Remove("/[1]ifd"));
    Must(file.Set(kArtist, Text("Somebody")));
    return file.GetTree("/");
  }();
  EXPECT_EQ(clone.Names("/"), "[0]ifd [1]ifd optionaldata");
  EXPECT_EQ(clone.Get(kArtist), "Text Somebody");
  // Page 3 has moved up to index 1.
  EXPECT_EQ(clone.GetBytes("/[1]ifd/image"), Pattern(256, 3));
  EXPECT_NE(clone.Flags().find("resized"), std::string::npos);
}

TEST(TiffRoot, RemovedFileIsEmptiedByASave) {
  const Document file(ThreePages());
  ASSERT_EQ(file.Remove("/"), ResultOk);
  EXPECT_EQ(file.Get("/ifd"), "ParseResultNotFound");
  EXPECT_EQ(file.Exists("/"), "false");
  EXPECT_EQ(file.SavedCopy(), "");
  // SavedCopy() gave an empty file but left the document's own stream as it was; Save() is what
  // empties it.
  EXPECT_EQ(file.Content(), ThreePages());
  ASSERT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Content(), "");
}

TEST(TiffRoot, AReopenedRootMeasuresItsNewFile) {
  // What a root worked out about the room of one file must not answer for the next it opens.
  Blob padded = BuildTiff({GrayImage().Ascii(0x013B, "Ann")});
  padded.append(4096, '\0');
  const Blob unpadded = BuildTiff({GrayImage().Ascii(0x013B, "Ann")});
  const auto spare_of = [](const Document& file) {
    std::uint64_t spare = 0;
    Must(As<CuxBaseTiffParsePrivate_i>(Ref(&file.Root()))->GetSpareRoom(&spare));
    return spare;
  };
  const Document file(padded);
  // Asking here makes the root work out the room of the padded file, so that there is an old
  // answer to go stale.
  ASSERT_GT(spare_of(file), 0u);
  // The expected value comes from a root that has seen no other file, as the unpadded file may
  // have some room too.
  const std::uint64_t fresh = spare_of(Document(unpadded));
  Must(As<CuxRootBlockParsePrivate_i>(Ref(&file.Root()))->Open(MemoryStream(unpadded).Get(), 0));
  EXPECT_EQ(spare_of(file), fresh);
}

TEST(TiffRoot, HostedStructureKeepsToItsBytesAndMovesWithItsHost) {
  // The link leads to the host's bytes, which would pass for an empty directory.
  const auto build = [](std::size_t link) {
    const Ifd ifd = WithCameraTags({}, OwnNote().Longs(0xD0, {1234}));
    return BuildTiff({Ifd(ifd).Link(static_cast<std::uint32_t>(link))});
  };
  // The link has a fixed width, so the first build already has the final size. The second links to
  // the byte just behind the structure, where the six zeros below read as a count of 0 and a link
  // of 0.
  const Blob tiff = build(build(0).size());
  const auto source = MemoryStream("front" + tiff + Zeros(6) + SampleTrailer());
  const auto root = New<HostedRoot>(ClassId::TIFFParser);
  // The size is set before Open, for it tells the root where its bytes end within the host.
  Must(root->SetSize32(static_cast<std::uint32_t>(tiff.size())));
  SeekTo(*source, 5);
  ASSERT_EQ(root->Open(source.Get(), 2), ResultOk);
  const Tree tree{Ref<CuxBaseBlockParse_i>(root)};
  EXPECT_EQ(tree.Names("/"), "[0]ifd");
  EXPECT_EQ(tree.Written(), tiff);

  for (const char* model : {"Zelno Z2", "A model with a longer name"}) {
    ASSERT_EQ(tree.Set("/ifd/{ushort=0x0110}", Text(model)), ResultOk);
    // Measured after the edit, as the size must match what WriteAt is about to write.
    const std::uint32_t size = WrittenSize32Of(*root);
    const auto target = MemoryStream("another front");
    SeekTo(*target, 13);
    ASSERT_EQ(root->WriteAt(target.Get(), 3), ResultOk);
    EXPECT_EQ(PositionOf(*target), 13 + size);
    // After the rebase the structure belongs to the new target: its flags are clear, and the
    // second round starts from here.
    ASSERT_EQ(root->Rebase(target.Get(), 3), ResultOk);

    std::uint32_t offset = 0;
    bool found = false;
    ASSERT_EQ(root->GetOffsetOfText(u"/ifd/{ushort=0x0110}", &offset, &found), ResultOk);
    // Offsets count from position 3 of the target, not from the structure's start at 13, so the
    // structure's first byte has offset 10.
    EXPECT_EQ(3 + offset, ContentOf(*target).find(model));
    EXPECT_EQ(tree.Get("/$(MAKERNOTE)/{ushort=0xD0}"), "Long 1234");
    EXPECT_EQ(tree.Flags(), "");
  }
}

}  // namespace
}  // namespace cux::test
