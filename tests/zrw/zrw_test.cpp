/*
 * Checks reading, editing and saving of ZRW files, which consist of a body with property records
 * in nested heaps and an optional trailer behind it. The tests build the bytes, edit through paths
 * and compare whole saved files, so a single byte changed too many shows. Edits stay in memory
 * until Save writes them to the file's own stream; SavedCopy leaves that stream as it was. Further
 * tests use damaged directories, failing streams and heaps inside TIFF and JPEG files.
 */
#include <gtest/gtest.h>

#include "support/faulty_stream.h"
#include "support/hosted_block.h"
#include "support/jpeg_builder.h"
#include "support/tiff_builder.h"
#include "support/trailer_builder.h"
#include "support/zrw_builder.h"

namespace cux::test {
namespace {

/// Through the class, since detection knows only little-endian files.
Document OpenZrw(const Blob& bytes) {
  const Ref<CuxStream_i> stream = MemoryStream(bytes);
  const auto root = New<CuxRootBlockParsePrivate_i>(ClassId::ZRWParser);
  Must(root->Open(stream.Get(), 0));
  // The document gets the stream too, so that Save and Content work on the bytes the parser reads.
  return {root, stream};
}

// Writes new_run over the first occurrence of old_run. The length of new_run decides how much is
// overwritten and the total size stays, so a longer run also replaces what follows old_run.
Blob Replaced(const Blob& bytes, const Blob& old_run, const Blob& new_run) {
  return Patched(bytes, bytes.find(old_run), new_run);
}

class Zrw : public testing::TestWithParam<Endian> {
 protected:
  Blob Word(u32 value, std::size_t size) const { return Number(value, size, GetParam()); }

  // file_ is built from body_, so body_ has to be declared first: members are initialised in the
  // order of declaration.
  const Blob body_ = BuildZrw(SamplePropertyHeap(GetParam()), GetParam());
  const Blob file_ = body_ + SampleTrailer(ZrwTail(body_));
};

INSTANTIATE_TEST_SUITE_P(BothOrders, Zrw, testing::Values(Endian::Little, Endian::Big));

TEST_P(Zrw, ReadsTheTree) {
  const Document zrw = OpenZrw(file_);
  EXPECT_EQ(zrw.Names("/"), "{uint=4660} ZRWImage ZRWPreview ZRWThumbnail ImageProp optionaldata");
  EXPECT_EQ(zrw.Names("/$(DECAMERA)"), "{uint=2058} CameraSpecification");
  EXPECT_EQ(zrw.Root().GetModelId(), 0x01230000u);
  // Each row holds a path, the answer of Get and the answer of Exists. An index past the end is
  // false for Exists, but an unknown tag directly under the root is an error for it too.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/$(MODELNAME)", "Text[ABC,DE]", "true"},
      {"/$(MODELNAME)[1]", "Text DE", "true"},
      {"/$(MODELNAME)[2]", "ParseResultOutOfRange", "false"},
      {"/$(DECONFIG)/{uint=0x080A}", "Text ABC", "true"},
      {"/$(DECONFIG)/{uint=0x080A}[0]", "ParseResultNotImplemented", "true"},
      {"/$(DECAMERASPEC)/{ushort=0x1801}[2][0]", "Long[3,1]", "true"},
      {"/$(DECAMERASPEC)/{ushort=0x1801}[3]", "ParseResultOutOfRange", "false"},
      {"/$(DEZELNOPVT)/{ushort=0x1001}[*]", "Short[10,20,30]", "true"},
      {"/ImageProp/{ushort=0x0810}", "Text caf\xC3\xA9", "true"},
      {"/ImageProp/{ushort=0x0811}", "ParseResultNotFound", "false"},
      {"/[1]ImageProp", "ParseResultOutOfRange", "false"},
      {"/{ushort=0x2006}", "ParseResultNotFound", "ParseResultNotFound"},
      {"/ZRWImage/{uint=1}", "ParseResultNotImplemented", "ParseResultNotImplemented"},
      {"/$(XMP)/dc:format", "Text image/x-sample", "true"},
  };
  for (const auto& [path, value, exists] : cases) {
    EXPECT_EQ(zrw.Get(path), value) << path;
    EXPECT_EQ(zrw.Exists(path), exists) << path;
  }
  EXPECT_EQ(zrw.GetBytes("/ImageProp/{ushort=0x0805}"), Pattern(32));
  EXPECT_EQ(zrw.GetTree("/ZRWImage").Parser().GetParserType(), 0x100Fu);
  EXPECT_EQ(zrw.GetBytes("/ZRWImage"), Pattern(500, 3));
  EXPECT_EQ(zrw.Root().LoadAll(), ResultOk);
  EXPECT_EQ(zrw.SavedCopy(), file_);
}

TEST_P(Zrw, SavesChangeOnlyTheEditedRecords) {
  const Document zrw = OpenZrw(file_);
  Must(zrw.Set("/$(MODELNAME)[1]", Text("X")));
  Must(zrw.Set("/$(DEZELNOPVT)/{ushort=0x5834}[1]", Long(9)));
  // Three elements are stored and two are given, so the third keeps its value.
  Must(zrw.Set("/$(DEZELNOPVT)/{ushort=0x1001}", Array(VariantType::Short, {4, 5})));
  Must(zrw.Set("/ImageProp/{ushort=0x0810}", Text("\xC3\xA4z")));
  Blob expected = Replaced(file_, "DE" + Zeros(1), "X" + Zeros(1));
  expected = Replaced(expected, Word(0x01230000, 4), Word(0x01230000, 4) + Word(9, 4));
  expected = Replaced(expected, Word(10, 2) + Word(20, 2), Word(4, 2) + Word(5, 2));
  // The heap stores this text with one byte for a character: the UTF-8 bytes C3 A4 become E4.
  // Three bytes are overwritten, and the fourth byte of the old text stays behind the new NUL.
  expected = Replaced(expected, "caf", "\xE4z" + Zeros(1));

  const Tree copy = zrw.GetTree("/");
  EXPECT_EQ(copy.Flags(), "modified");
  EXPECT_EQ(copy.Get("/$(DEZELNOPVT)/{ushort=0x1001}"), "Short[4,5,30]");
  EXPECT_EQ(zrw.SavedCopy(), expected);
  EXPECT_EQ(zrw.Content(), file_);
  Must(zrw.Save());
  EXPECT_EQ(zrw.Content(), expected);
  EXPECT_EQ(zrw.Flags(), "");
}

TEST_P(Zrw, TrailerComesAndGoesBehindAnIntactBody) {
  const Document zrw = OpenZrw(file_);
  Must(zrw.Remove("/optionaldata"));
  u64 size = 0;
  Must(zrw.Root().GetSize(&size));
  EXPECT_EQ(size, body_.size());
  Must(zrw.Save());
  EXPECT_EQ(zrw.Content(), body_);

  EXPECT_EQ(zrw.Set("@[2:1],/optionaldata/{uint=3}", Bytes8("x")), ParseResultNotCreated);
  Must(zrw.Set("/optionaldata/{uint=3}", Bytes8("12345")));
  Must(zrw.Save());
  EXPECT_EQ(zrw.Content(), body_ + Trailer(TrailerRecord(3, "12345"), ZrwTail(body_)));

  EXPECT_EQ(zrw.Set("/optionaldata", Bytes8(Pattern(200))), ParseResultBadFormat);
  EXPECT_EQ(zrw.GetBytes("/optionaldata/{uint=3}"), "12345");
  // This trailer is built without the tail of the body, yet the saved file must equal file_, whose
  // trailer has it, so saving has to fill it in.
  Must(zrw.Set("/optionaldata", Bytes8(SampleTrailer())));
  EXPECT_EQ(zrw.Flags(), "modified resized");
  Must(zrw.Save());
  EXPECT_EQ(zrw.Content(), file_);

  Must(zrw.Set("/$(XMP)/dc:format", Text("image/x-raw")));
  Must(zrw.Save());
  EXPECT_EQ(OpenZrw(zrw.Content()).Get("/$(XMP)/dc:format"), "Text image/x-raw");
}

TEST(ZrwEdits, RefusedEditsChangeNothing) {
  const Document zrw(SampleZrw());
  // Indexes in a row pair up with the values given: [0][1] with one value is an invalid request,
  // and [0] with two values is too large. [0][3] fails because the record has three elements. E6
  // 97 A5 is a character that does not fit into one byte, and ED A0 80 encodes a surrogate, which
  // is no valid UTF-8.
  const std::tuple<const char*, Value, Result> cases[] = {
      {"/$(DEZELNOPVT)/{ushort=0x0801}", Text(Blob(16, 'x')), ParseResultTooLarge},
      {"/$(DEZELNOPVT)/{ushort=0x0801}", Long(1), ParseResultBadValueType},
      {"/$(DEZELNOPVT)/{ushort=0x0801}[0]", Text("x"), ParseResultNotImplemented},
      {"/$(DEZELNOPVT)/{ushort=0x1001}[0][3]", Array(VariantType::Short, {1, 2}),
       ParseResultOutOfRange},
      {"/$(DEZELNOPVT)/{ushort=0x1001}[0][1]", Short(1), ParseResultInvalidRequest},
      {"/$(DEZELNOPVT)/{ushort=0x1001}[0]", Array(VariantType::Short, {1, 2}), ParseResultTooLarge},
      {"/$(DEZELNOPVT)/{ushort=0x1001}[0]", Array(VariantType::Short, {}),
       ParseResultInvalidRequest},
      {"/$(DEZELNOPVT)/{ushort=0x1002}", Short(1), ParseResultNotImplemented},
      {"/ImageProp/{ushort=0x0805}", Text("x"), ParseResultBadValueType},
      {"/ImageProp/{ushort=0x0810}", Text("\xE6\x97\xA5"), ParseResultBadValueType},
      {"/ImageProp/{ushort=0x0810}", Text("\xC3\xA9\xED\xA0\x80"), ParseResultBadValueType},
      {"/$(MODELNAME)[2]", Text("x"), ParseResultOutOfRange},
      {"/$(MODELNAME)[0]", Texts({"a", "b"}), ParseResultTooLarge},
      {"/$(MODELNAME)[0][1]", Text("a"), ParseResultInvalidRequest},
      {"/$(MODELNAME)", Text(Blob(28, 'x')), ParseResultTooLarge},
      {"/ZRWImage", Bytes8("x"), ParseResultNotImplemented},
      {"/ImageProp", Bytes8("x"), ParseResultNotImplemented},
  };
  for (const auto& [path, value, expected] : cases) {
    EXPECT_EQ(zrw.Set(path, value), expected) << path;
  }
  EXPECT_EQ(zrw.Remove("/ImageProp"), ParseResultNotImplemented);
  EXPECT_EQ(zrw.Flags(), "");
  EXPECT_EQ(zrw.GetBytes("/ImageProp"), SamplePropertyHeap());
}

TEST(ZrwEdits, ModelNameKeepsItsTwoStrings) {
  const Blob nul = Zeros(1);
  // The record keeps its length, and the strings are packed one behind the other. With W at [0],
  // "ABC" and "DE" in 8 bytes become W, NUL, DE and four zeros. Values follow the order of the
  // indexes, so [1][0] with A, B stores B first. A run without a closing NUL is no string: "DEFG"
  // is dropped, and 80 x leave the first string empty. In the last case the strings take 8 bytes,
  // the NUL after them replaces 07, and 09 stays.
  const std::tuple<Blob, const char*, Value, Blob> cases[] = {
      {"ABC" + nul + "DE" + Zeros(2), "", Text("W"), "W" + nul + "DE" + Zeros(4)},
      {"ABC" + nul + "DE" + Zeros(2), "[1][0]", Texts({"A", "B"}), "B" + nul + "A" + Zeros(5)},
      {"ABC" + nul + "DEFG", "[0]", Text("W"), "W" + Zeros(7)},
      {Blob(80, 'x'), "[1]", Text("W"), nul + "W" + Zeros(78)},
      // Whatever lies behind the strings stays, but for the NUL that follows them.
      {"ABC" + nul + "DE" + nul + nul + "\x07\x09" + nul, "[0]", Text("ABC"),
       "ABC" + nul + "DE" + nul + nul + "\x07\x09" + nul},
      {"ABC" + nul + "DE" + nul + nul + "\x07\x09" + nul, "[0]", Text("WXYZ"),
       "WXYZ" + nul + "DE" + nul + nul + "\x09" + nul},
  };
  for (const auto& [before, indexes, value, after] : cases) {
    const HostedBlock heap(ClassId::ImagePropBlockParser, BuildHeap({{0x080A, before}}));
    EXPECT_EQ(heap.Set(std::string("/{ushort=0x080A}") + indexes, value), ResultOk);
    EXPECT_EQ(heap.Written(), BuildHeap({{0x080A, after}}));
  }
}

TEST(ZrwEdits, SavesAndCopiesGoAtTheTargetsPosition) {
  const Document zrw(SampleZrw());
  Must(zrw.Set("/$(MODELNAME)[1]", Text("X")));
  const Blob saved = zrw.SavedCopy();
  const Blob after = Blob(10, 't');
  // Both calls start at the target's position, here 4, and leave the ten bytes behind the copy
  // alone.
  for (const bool save : {true, false}) {
    const Ref<CuxMemoryStream_i> target = MemoryStream("head" + Blob(saved.size(), 't') + after);
    Must(target->SetPosition(4));
    Must(save ? zrw.Root().Save(target.Get()) : zrw.Root().WriteTo(target.Get()));
    EXPECT_EQ(ContentOf(*target), "head" + saved + after);
  }
  // A save from the start of a longer stream cuts it, because leftover bytes would stand at the
  // end of the file, where reading begins.
  const Ref<CuxMemoryStream_i> longer = MemoryStream(saved + after);
  Must(zrw.Root().Save(longer.Get()));
  EXPECT_EQ(ContentOf(*longer), saved);
}

TEST(ZrwEdits, FailedReadsAndAFullDiskLoseNothing) {
  // Lets a later read fail in each round, on a new stream, until Get finishes before reaching it.
  // The second Get on the same document must succeed, so a failed read may leave nothing half
  // loaded.
  for (u64 n = 0;; ++n) {
    FaultyStream stream(SampleZrw());
    const Document zrw{Ref<CuxStream_i>(&stream)};
    stream.failing_read = stream.reads + n;
    const std::string model = zrw.Get("/$(MODELNAME)[0]");
    if (stream.reads <= stream.failing_read) break;
    EXPECT_EQ(model, "ResultReadFailed");
    EXPECT_EQ(zrw.Get("/$(MODELNAME)[0]"), "Text ABC");
  }

  FaultyStream stream(SampleZrw());
  const Document zrw{Ref<CuxStream_i>(&stream)};
  Must(zrw.Set("/$(MODELNAME)", Text("X")));
  Must(zrw.Set("/optionaldata/{uint=4}", Bytes8(Pattern(100))));
  // Ten more bytes are too few for the 100-byte record. The failed save must leave the file's
  // content as it was and keep the edits, which the later save then writes.
  stream.max_size = stream.content.size() + 10;
  EXPECT_EQ(zrw.Save(), ResultWriteFailed);
  EXPECT_EQ(stream.content, SampleZrw());
  stream.max_size = FaultyStream::kNever;
  Must(zrw.Root().Save(&stream));
  EXPECT_EQ(Document(stream.content).Get("/$(MODELNAME)"), "Text[X,DE]");
  EXPECT_EQ(zrw.GetBytes("/optionaldata/{uint=4}"), Pattern(100));
}

TEST(ZrwEdits, SecondOpenForgetsTheFirstFile) {
  const auto root = New<CuxRootBlockParsePrivate_i>(ClassId::ZRWParser);
  EXPECT_EQ(root->Save(nullptr), ParseResultNullArgument);
  EXPECT_EQ(root->Save(MemoryStream().Get()), ParseResultNotOpened);
  // The temporary Ref ends with this statement, so the stream lives on only through the reference
  // the parser takes.
  Must(root->Open(MemoryStream(SampleZrw()).Get(), 0));
  const Document zrw(root, nullptr);
  Must(zrw.Set("/$(MODELNAME)", Text("X")));
  Must(zrw.Remove("/optionaldata"));
  EXPECT_NE(root->GetModelId(), 0u);

  // The heap of the second file is empty, so the model id is 0. An edit or removal left over from
  // the first file would show in the saved copy.
  const Blob other = BuildZrw(BuildHeap({}));
  Must(root->Open(MemoryStream(other).Get(), 0));
  EXPECT_EQ(root->GetModelId(), 0u);
  EXPECT_EQ(zrw.SavedCopy(), other);
}

TEST(ZrwEdits, TheStatusTellsOfARemovedTrailer) {
  const Document zrw(SampleZrw());
  Must(zrw.Remove("/optionaldata"));
  Ref<Status> status;
  Must(As<CuxRootBlockParsePrivate_i>(Ref(&zrw.Root()))->GetModificationStatus(status.Put()));
  Ref<Status> trailer;
  // The trailer is child 0 and is still listed after its removal; flags that are not wanted are
  // passed as null.
  Must(status->GetChild(0, trailer.Put()));
  u8 removed = 0;
  Must(trailer->GetFlags(nullptr, nullptr, &removed));
  EXPECT_TRUE(removed);
}

TEST(ZrwBlocks, OnlyAHeapMovesWithItsBase) {
  const Blob heap = SamplePropertyHeap();
  const HostedBlock properties(ClassId::ImagePropBlockParser, heap);
  // Content and base both move by one byte, so the heap must read from the new place. The image
  // below is given base 0 and must keep its old position.
  Must(properties->Rebase(MemoryStream("+" + properties.Content()).Get(), HostedBlock::kBase + 1));
  EXPECT_EQ(properties.Written(), heap);

  const HostedBlock image(ClassId::OffsetTableBlockParser, "pixels");
  Must(image->Rebase(MemoryStream(image.Content()).Get(), 0));
  EXPECT_EQ(image.Written(), "pixels");
}

TEST(ZrwDamage, LoadAllRefusesWhatCannotBeTrusted) {
  const Blob sound =
      BuildHeap({{0x1001, Le16(5)}, {0x2801, BuildHeap({})}, {0x2802, BuildHeap({})}});
  // A heap ends with its directory: a count of 2 bytes, 10 bytes for each record (tag 2, size 4,
  // offset 4), then 4 bytes with the directory's offset. The last record thus starts 10 + 4 = 14
  // bytes before the end, and the count lies 2 + 20 = 22 bytes before that record.
  const std::size_t last = sound.size() - 14;
  Blob deep = BuildHeap({});
  // Sixteen heaps around an empty one are accepted; the last case below adds one more level and is
  // refused.
  for (int depth = 0; depth < 16; ++depth) deep = BuildHeap({{0x2801, deep}});
  EXPECT_EQ(Document(BuildZrw(deep)).Root().LoadAll(), ResultOk);

  // The second text is what the first record reads as.
  const std::pair<Blob, const char*> cases[] = {
      {"tiny", "ParseResultNotFound"},
      {Patched(sound, sound.size() - 4, Le32(0xFFFFFFFF)), "ParseResultNotFound"},
      {Patched(sound, last - 22, Le16(0xFFFF)), "ParseResultNotFound"},
      {Patched(sound, last, Le16(0x9000)), "Short 5"},
      {Patched(sound, last, Le16(1) + Le32(0xFFFFFFFF)), "Short 5"},
      {Patched(sound, last + 2, Le32(sound.size()) + Le32(0)), "Short 5"},
      {Patched(sound, last + 6, Le32(4)), "Short 5"},
      {BuildHeap({{0x1001, Le16(5)}, {0x2801, deep}}), "Short 5"},
  };
  for (const auto& [heap, first] : cases) {
    const Document zrw(BuildZrw(heap));
    EXPECT_EQ(zrw.Root().LoadAll(), ParseResultBadFormat);
    EXPECT_EQ(zrw.Get("/ImageProp/{ushort=0x1001}"), first);
    EXPECT_EQ(zrw.SavedCopy(), BuildZrw(heap));
  }
}

TEST(ZrwDamage, TopRecordsBeyondTheFileFailOnlyWhenUsed) {
  Blob bytes = BuildZrw(SamplePropertyHeap());
  bytes = Replaced(bytes, Le16(0x2005) + Le32(500), Le16(0x2005) + Le32(0xFFFFFFFF));
  const Document zrw(bytes);
  EXPECT_EQ(zrw.Root().LoadAll(), ResultOk);
  EXPECT_EQ(zrw.Get("/ZRWImage"), "ParseResultBadData");

  // The offset lies 6 bytes into a record, behind tag and size. The search runs from the end, near
  // which the directory stands, so equal bytes in the data are passed over. LoadAll does load
  // ImageProp, unlike the image above, and fails.
  const Document cut(Patched(bytes, bytes.rfind(Le16(0x300A)) + 6, Le32(0x7FFFFFFF)));
  EXPECT_EQ(cut.Get("/ImageProp"), "ParseResultNotFound");
  EXPECT_EQ(cut.Root().LoadAll(), ParseResultBadFormat);
  EXPECT_EQ(cut.GetBytes("/ZRWPreview"), Pattern(60, 4));
  // The four added bytes stand where the offset of the directory is read.
  EXPECT_EQ(Document(bytes + "junk").Names("/"), "ParseResultBadFormat");
}

TEST(ZrwDamage, RecordsThatShareBytesAreReadButNotEdited) {
  const auto with_offset = [](const Blob& heap, u16 tag, std::size_t size, std::size_t offset) {
    return Patched(heap, heap.rfind(Le16(tag) + Le32(size)) + 6, Le32(offset));
  };
  const Blob heap = BuildHeap({{0x1001, Le16(5)}, {0x1002, Le16(6)}});
  const Blob cases[] = {
      BuildZrw(with_offset(heap, 0x1002, 2, 1)),                // Another record.
      BuildZrw(with_offset(heap, 0x1001, 2, 8)),                // The directory.
      BuildZrw(with_offset(heap, 0x1001, 2, heap.size() - 2)),  // The directory's offset.
      with_offset(BuildZrw(heap), 0x2005, 500, 0),              // The raw image.
  };
  for (const Blob& bytes : cases) {
    const Document zrw(bytes);
    EXPECT_TRUE(zrw.Get("/ImageProp/{ushort=0x1001}").starts_with("Short"));
    // Writing in place would also change the bytes of the other owner, so the edit is refused
    // although the value can be read.
    EXPECT_EQ(zrw.Set("/ImageProp/{ushort=0x1001}", Short(9)), ParseResultBadFormat);
    EXPECT_EQ(zrw.SavedCopy(), bytes);
  }
}

TEST(ZrwDamage, ATrailerStaysWhenOnlyItTellsWhereTheDirectoryIs) {
  const Blob body = BuildZrw(SamplePropertyHeap());
  const Blob bytes = body + "junk" + SampleTrailer(ZrwTail(body));
  const Document zrw(bytes);
  EXPECT_EQ(zrw.Get("/$(MODELNAME)[0]"), "Text ABC");
  // The removal succeeds but the save does not: without the trailer, "junk" would be the last four
  // bytes and be taken for the directory's offset.
  Must(zrw.Remove("/optionaldata"));
  EXPECT_EQ(zrw.Save(), ParseResultBadFormat);
  EXPECT_EQ(zrw.Content(), bytes);
}

// Removing or rewriting the trailer would take that directory away.
TEST(ZrwDamage, ADirectoryThatReachesIntoTheTrailerIsNone) {
  const Blob body = BuildZrw(SamplePropertyHeap());
  const Blob directory = Le16(1) + Le16(0x1001) + Le32(2) + Le32(0);
  const auto with_tail = [&](u32 tail) {
    return body + Trailer(TrailerRecord(3, directory), tail);
  };
  // The trailer is built twice: with tail 0 to learn where the directory lands, then with the
  // value that makes tail + 26 point at it. The tail does not change the length, so the position
  // holds.
  const std::size_t heap_offset = with_tail(0).find(directory) - 26;
  const Blob bytes = with_tail(static_cast<u32>(heap_offset));
  const Document zrw(bytes);
  EXPECT_EQ(zrw.Names("/"), "ParseResultBadFormat");
  EXPECT_EQ(zrw.Get("/ImageProp/{ushort=0x1001}"), "ParseResultBadFormat");
  EXPECT_EQ(zrw.SavedCopy(), bytes);
  Must(zrw.Remove("/optionaldata"));
  EXPECT_EQ(zrw.Save(), ParseResultBadFormat);
  EXPECT_EQ(zrw.Content(), bytes);
}

TEST(HeapInTag, IsEditedInPlaceAfterASaveHasMovedIt) {
  const Blob value = HeapContainerHeader() + SamplePropertyHeap();
  const Ifd page = GrayImage().Ascii(0x010F, "Zelno").Data(0x9219, value);
  const Blob exif = BuildTiff({Ifd().Ascii(0x010F, "Zelno").Data(0x9219, value)});
  for (const Blob& bytes : {BuildTiff({page}), SmallJpeg(ExifSegment(exif))}) {
    const Document file(bytes);
    const char* const model = "/$(DECAMERA)/{uint=0x080A}[1]";
    EXPECT_EQ(file.Get(model), "Text DE");
    // A heap that is set anew moves.
    Must(file.Set("/$(IFD)/{ushort=0x010F}", Text("Zelno, with a much longer name")));
    Must(file.Set("/$(HEAP)", Bytes8(value)));
    Must(file.Save());
    const Blob moved = file.Content();
    // If the heap had not moved, the rest would prove nothing, since a stale position would still
    // be right.
    ASSERT_NE(moved.find(value), bytes.find(value));

    Must(file.Set(model, Text("X")));
    EXPECT_EQ(file.SavedAndReopened().Get(model), "Text X");
    // The edit must land at the new place and change nothing else. Two bytes are overwritten, and
    // the NUL behind "DE" is there already.
    EXPECT_EQ(file.Content(), Replaced(moved, "DE" + Zeros(1), "X" + Zeros(1)));
    EXPECT_EQ(file.GetBytes("/$(HEAP)"), Replaced(value, "DE", "X" + Zeros(1)));
  }
}

}  // namespace
}  // namespace cux::test
