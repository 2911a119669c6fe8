/*
 * Tests the bitmap parser through the test client: reading fields, refusing bad headers and
 * values, and saving in place or to another stream. Most tests open a Document over built bytes,
 * edit it by path and compare the whole result with bytes put together by hand, so that a stray
 * change anywhere shows. The last two begin with a root that has no stream and must get its
 * headers field by field.
 */
#include <gtest/gtest.h>

#include "paths/interfaces/parser_interfaces.h"
#include "support/bitmap_builder.h"
#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"

namespace cux::test {
namespace {

// The offbits field follows filetype (2 bytes), infosize (4) and two reserved fields (2 each).
constexpr std::size_t kOffBitsAt = 10;
// A file header of 14 bytes and an info header of 40.
constexpr std::size_t kHeadersSize = 54;

// A row is 4 pixels of 3 bytes, 12 in all, which needs no padding, so 24 bytes are the two rows of
// the default height. Another height changes the header but not the pixel data.
Blob CoreBitmap(int height = 2) {
  return BitmapFile(BitmapCoreHeader(4, height, 24), "", Pattern(24));
}

Value SLong(int number) { return Scalar(VariantType::SLong, number); }

Value NewObject(const GUID& class_id) {
  Value value = EmptyValue();
  Must(value->SetObject(New<CuxUnknown_i>(class_id).Get()));
  return value;
}

TEST(Bitmap, ReadsAndListsTheHeaders) {
  const Document file(RichBitmap());
  // 19778 is 0x4D42, the letters "BM" read as a little-endian number. Unknown or absent names give
  // ParseResultNotFound, and an index past the sole element gives ParseResultOutOfRange.
  const std::pair<const char*, const char*> cases[] = {
      {"/$(BMPHDR)/filetype", "Short 19778"},
      {"/[0]bmpheader/offbits[*]", "Long 66"},
      {"/$(BMPINFO)/height", "SLong -3"},
      {"/$(BMPINFO)/bitcount", "Short 16"},
      {"/$(BMPCORE)/width", "ParseResultNotFound"},
      {"/$(BMPHDR)/width", "ParseResultNotFound"},
      {"/$(BMPINFO)/width/width", "ParseResultNotFound"},
      {"/ifd", "ParseResultNotFound"},
      {"/[1]bmpheader", "ParseResultOutOfRange"},
      {"/bmpheader/bmpinfoheader[1]/width", "ParseResultOutOfRange"},
      {"/$(BMPINFO)/width[1]", "ParseResultOutOfRange"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(file.Get(path), expected) << path;
    // Error names begin with "ParseResult" and none of the values with a P, so the first letter
    // tells whether the path must exist.
    EXPECT_EQ(file.Exists(path), *expected == 'P' ? "false" : "true") << path;
  }
  EXPECT_EQ(file.Names("/"), "bmpheader");
  EXPECT_EQ(file.Names("/bmpheader"),
            "filetype infosize reserved1 reserved2 offbits bmpinfoheader");
  EXPECT_EQ(file.Names("/$(BMPINFO)"),
            "size width height planes bitcount compression sizeimage xpixpermeter ypixpermeter "
            "clrused clrimportant");
  EXPECT_EQ(file.Names("/$(BMPCORE)"), "ParseResultNotImplemented");
  // The core header stores its width in 16 bits, hence a Short where the info header has a wider
  // type.
  EXPECT_EQ(Document(CoreBitmap()).Get("/$(BMPCORE)/width"), "Short 4");
}

TEST(Bitmap, TheKindFollowsTheHeightAtOpen) {
  EXPECT_EQ(Document(CoreBitmap(0xFFFF)).Root().GetFileKind(), 0x50Cu);
  EXPECT_EQ(Document(CoreBitmap(0)).Root().GetFileKind(), 0x500u);
  const Document file(RichBitmap());
  // The height was -3 at open, as the first test reads it; the kind expected below is still the
  // one for that height.
  Must(file.Set("/$(BMPINFO)/height", SLong(3)));
  EXPECT_EQ(file.Root().GetFileKind(), 0x50Du);
}

TEST(Bitmap, RefusesOtherHeaders) {
  const Blob rich = RichBitmap();
  // In turn: cut one byte short of the end of the info header's size field (14 + 4 = 18), cut one
  // byte short of both headers, a header size of 108 in place of 40, two planes, and no planes in
  // a core header, whose planes lie at 14 + 4 + 2 + 2 = 22.
  for (const Blob& bytes : {rich.substr(0, 17), rich.substr(0, 53), Patched(rich, 14, Le32(108)),
                            Patched(rich, 26, Le16(2)), Patched(CoreBitmap(), 22, Le16(0))}) {
    EXPECT_EQ(Document::TryOpen(bytes), ParseResultBadFormat);
  }
}

TEST(Bitmap, AnUneditedSaveKeepsEveryByteWhateverTheFieldsSay) {
  const Blob rich = RichBitmap();
  // Covers bytes behind the picture, a file that ends with its headers, and offbits values that
  // point at the start of the file or far past its end, none of which a save may act on.
  for (const Blob& bytes :
       {CoreBitmap(), rich + "tail", rich.substr(0, kHeadersSize),
        Patched(rich, kOffBitsAt, Le32(0)), Patched(rich, kOffBitsAt, Le32(0xFFFFFFFF))}) {
    const auto source = MemoryStream(bytes);
    const Document file(source);
    EXPECT_EQ(file.SavedCopy(), bytes);
    Must(file.Save());
    Must(file.Root().Save(source.Get()));
    // With its own source as the target, the position must not count: a copy written from byte 10
    // would change the content.
    Must(source->SetPosition(kOffBitsAt));
    Must(file.Root().WriteTo(source.Get()));
    EXPECT_EQ(file.Content(), bytes);
  }
}

TEST(Bitmap, AnotherProgramReadsAnEdit) {
  const Blob original = RunTool("convert -size 8x6 gradient:red-blue -colors 16 BMP3:-");
  const Document file(original);
  Must(file.Set("/$(BMPINFO)/xpixpermeter", Long(11800)));
  Must(file.Set("/$(BMPINFO)/ypixpermeter", Long(5900)));
  EXPECT_EQ(file.Flags(), "modified");
  Must(file.Save());
  // xpixpermeter lies 24 bytes into the info header, at 14 + 24 = 38, and ypixpermeter right
  // behind it, so one patch of 8 bytes covers both.
  EXPECT_EQ(file.Content(), Patched(original, 38, Le32(11800) + Le32(5900)));
  // The tool reports pixels per centimetre: 11800 / 100 = 118 and 5900 / 100 = 59.
  EXPECT_EQ(RunTool("identify -format '%x %y' in", file.Content()), "118 59");
}

TEST(Bitmap, ARefusedSetChangesNothing) {
  const Blob rich = RichBitmap();
  // The core header with 28 zeros is 40 bytes long, as an info header is, but its size field says
  // 12. The 14 bytes for /bmpheader are a file header with no second header behind it.
  const std::tuple<const char*, Value, Result> cases[] = {
      {"/$(BMPINFO)/width", Long(1), ParseResultBadValueType},
      {"/$(BMPHDR)/offbits", Array(VariantType::Long, {1}), ParseResultBadValueType},
      {"/$(BMPCORE)/width", Short(1), ParseResultNotFound},
      {"/$(BMPINFO)", Bytes8(Zeros(20)), ParseResultUnexpectedClass},
      {"/$(BMPINFO)", Bytes8(BitmapCoreHeader(1, 1, 1) + Zeros(28)), ParseResultBadFormat},
      {"/$(BMPINFO)", NewObject(ClassId::BitmapHeaderParser), ParseResultUnexpectedClass},
      {"/bmpheader", NewObject(ClassId::BitmapInfoOS2Parser), ParseResultUnexpectedClass},
      {"/bmpheader", Bytes8(rich.substr(0, 14)), ParseResultBadFormat},
      {"/bmpheader", Byte(1), ResultNullArgument},
      {"/bmpheader", Text("BM"), ParseResultBadValueType},
      {"/", Bytes8(rich), ParseResultNotImplemented},
  };
  const Document file(rich);
  for (const auto& [path, value, expected] : cases) {
    EXPECT_EQ(file.Set(path, value), expected) << path;
  }
  // All the sets went to one document, so a trace left by any of them would show here.
  EXPECT_EQ(file.Flags(), "");
  EXPECT_EQ(file.Written(), rich);
}

TEST(Bitmap, TheBodyFollowsAReplacedHeaderThroughRepeatedSaves) {
  const Blob rich = RichBitmap();
  const Document file(rich);
  const Value old_headers = file.GetValue("/bmpheader");
  Must(file.Set("/$(BMPINFO)", Document(CoreBitmap()).GetValue("/$(BMPCORE)")));
  // The second save has no new edit, and must not move the body once more.
  for (int save = 0; save < 2; ++save) {
    Must(file.Save());
    // The new header is 12 bytes in place of 40, so the body moves 28 bytes forward; the first 14
    // bytes stay as they were, offbits included.
    EXPECT_EQ(file.Content(),
              rich.substr(0, 14) + BitmapCoreHeader(4, 2, 24) + rich.substr(kHeadersSize));
  }
  const Document again(file.Content());
  Must(again.Set("/bmpheader", old_headers));
  EXPECT_EQ(again.Flags(), "modified");
  EXPECT_EQ(again.GetTree("/").Flags(), "modified");
  Must(again.Save());
  EXPECT_EQ(again.Content(), rich);
}

TEST(Bitmap, WritesAtTheTargetsPosition) {
  const Document file(RichBitmap());
  const auto target = MemoryStream("ab" + Blob(200, 'x'));
  Must(target->SetPosition(2));
  // WriteTo overwrites from byte 2 and keeps the rest of the target, while Save below also cuts
  // what lies behind the copy. The position is not set again in between, so WriteTo must leave it
  // at 2.
  Must(file.Root().WriteTo(target.Get()));
  EXPECT_EQ(ContentOf(*target), Patched("ab" + Blob(200, 'x'), 2, RichBitmap()));
  Must(file.Root().Save(target.Get()));
  EXPECT_EQ(ContentOf(*target), "ab" + RichBitmap());
}

TEST(Bitmap, ASaveThatCannotBeWholeLeavesTheFileAlone) {
  FaultyStream source(CoreBitmap());
  const Document file{Ref<CuxStream_i>(&source)};
  // The new object has had none of its fields set, so there is no complete header to write.
  Must(file.Set("/$(BMPCORE)", NewObject(ClassId::BitmapInfoWindowsParser)));
  EXPECT_EQ(file.Save(), ParseResultBadFormat);

  Must(file.Set("/$(BMPCORE)", Bytes8(BitmapInfoHeader(4, 2, 24))));
  // The header grows from 12 bytes to 40, and 28 more bytes do not fit into 5.
  source.max_size = source.content.size() + 5;
  EXPECT_EQ(file.Save(), ResultWriteFailed);
  EXPECT_EQ(source.content, CoreBitmap());

  // The source is now shorter than when the document was opened, which the save must notice.
  source.content.pop_back();
  EXPECT_EQ(file.Save(), ParseResultBadData);

  const auto root = As<CuxRootBlockParsePrivate_i>(Ref(&file.Root()));
  // A failed Open also drops the file that was open before, so the save after it has nothing to
  // work on.
  EXPECT_EQ(root->Open(MemoryStream("BM").Get(), 0), ParseResultBadFormat);
  EXPECT_EQ(file.Save(), ParseResultInvalidRequest);
}

TEST(Bitmap, HeadersAreBuiltFieldByField) {
  const Document file(New<CuxRootBlockParse_i>(ClassId::BitmapParser), nullptr);
  EXPECT_EQ(file.Get("/bmpheader"), "ParseResultNotOpened");
  EXPECT_EQ(file.Set("@[2:1],/bmpheader/offbits", Long(1)), ParseResultNotCreated);
  EXPECT_EQ(file.Set("@[2:1],/bmpheader/bmpcoreheader/size", Long(12)), ParseResultNotCreated);
  // 14 + 12 = 26, the offset just behind both headers, as in the model compared at the end.
  Must(file.Set("/bmpheader/offbits", Long(26)));
  // Neither refused set may leave anything behind, so no core header is listed.
  EXPECT_EQ(file.Names("/bmpheader"), "offbits");

  // Until both headers are complete, a save refuses and leaves the target as it was.
  const Document model(BitmapFile(BitmapCoreHeader(4, 2, 24), "", ""));
  const auto refuses_save = [&] {
    const auto target = MemoryStream("old");
    return file.Root().Save(target.Get()) == ParseResultBadFormat &&
           file.Root().WriteTo(target.Get()) == ParseResultBadFormat && ContentOf(*target) == "old";
  };
  for (const std::string name : {"filetype", "infosize", "reserved1", "reserved2"}) {
    EXPECT_TRUE(refuses_save()) << name;
    Must(file.Set("/bmpheader/" + name, model.GetValue("/bmpheader/" + name)));
  }
  // The size comes last on purpose of the check: the other fields must be accepted before it, and
  // the save is refused until it is there.
  for (const std::string name : {"bitcount", "planes", "height", "width", "size"}) {
    EXPECT_TRUE(refuses_save()) << name;
    Must(file.Set("/bmpheader/bmpcoreheader/" + name, model.GetValue("/$(BMPCORE)/" + name)));
  }
  EXPECT_EQ(file.SavedCopy(), model.Content());
  EXPECT_EQ(file.Written(), model.Content());
}

TEST(Bitmap, ARootWithoutHeadersHasNothingToSave) {
  const Document file(New<CuxRootBlockParse_i>(ClassId::BitmapParser), nullptr);
  const auto target = MemoryStream("old");
  // The answer is the one for half-built headers, not ParseResultNotOpened, which a read of such a
  // root gives.
  EXPECT_EQ(file.Root().Save(target.Get()), ParseResultBadFormat);
  EXPECT_EQ(ContentOf(*target), "old");
}

}  // namespace
}  // namespace cux::test
