/*
 * Checks the memory, file, mapped, temporary and offset streams through their interfaces, the
 * file-backed ones against real files in a TempFolder of the test's own. Small helpers turn an
 * open, a read or a getter into one value that a test can compare. One contract runs over four
 * kinds of stream first, then each kind is tried on what is particular to it, such as sharing,
 * reading ahead or replacing a target. Streams hold their files until they are closed or released,
 * so the order in which references go matters in many tests. One test changes TMPDIR for the whole
 * process for a moment.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "runtime/io/stream_io.h"
#include "runtime/io/work_stream.h"
#include "runtime/object/class_table.h"
#include "runtime/streams/file_stream.h"
#include "runtime/streams/offset_stream.h"
#include "support/client.h"
#include "support/faulty_stream.h"
#include "support/files.h"

namespace cux::test {
namespace {

namespace fs = std::filesystem;

Result Write(CuxStream_i& stream, std::string_view bytes) {
  return stream.Write(bytes.data(), bytes.size(), nullptr);
}

/// The bytes read, or the name of the failure.
Blob Read(CuxStream_i& stream, u64 count) {
  // `count` goes in as the room and comes back as the number of bytes read, so a short read yields
  // a shorter Blob. A failure yields text such as "ResultReadFailed", which lets one comparison
  // cover both outcomes.
  Blob bytes(count, '\0');
  const Result result = stream.Read(bytes.data(), count, &count);
  return Failed(result) ? ResultName(result) : bytes.substr(0, count);
}

// Owner is deduced apart from Stream, so a getter declared in a base such as CuxStream_i can be
// asked through a Ref to a derived stream.
template <class Stream, class Owner, class T>
T Ask(const Ref<Stream>& stream, Result (Owner::*getter)(T*)) {
  T answer = 0;
  Must((*stream.*getter)(&answer));
  return answer;
}

Result OpenInto(Ref<CuxFileStream_i>& stream, const fs::path& path, u32 mode,
                const GUID& class_id = ClassId::FileStream) {
  // The new object replaces the old one before the open. A file that only the old reference held
  // is thus let go first, and cannot refuse the new open through its sharing mode.
  stream = New<CuxFileStream_i>(class_id);
  return stream->Open(path.u16string().c_str(), mode, true);
}

Ref<CuxFileStream_i> Opened(const fs::path& path, u32 mode,
                            const GUID& class_id = ClassId::FileStream) {
  Ref<CuxFileStream_i> stream;
  Must(OpenInto(stream, path, mode, class_id));
  return stream;
}

// With `open_now` false the stream only learns its folder and makes no file yet.
Ref<CuxTemporaryFileStream_i> Temporary(const fs::path& folder, bool open_now = true) {
  auto stream = New<CuxTemporaryFileStream_i>(ClassId::TemporaryFileStream);
  Must(stream->Open(folder.u16string().c_str(), kOpenReadWrite, open_now));
  return stream;
}

// A directory is listed in no particular order, so callers compare without order or expect a
// single name.
std::vector<std::string> NamesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    names.push_back(entry.path().filename());
  }
  return names;
}

TEST(Streams, AllKeepOneContract) {
  const TempFolder folder;
  const std::pair<Ref<CuxStream_i>, Blob> cases[] = {
      {MemoryStream(), "ResultOutOfRange"},
      {Opened(folder / "file", kOpenReadWrite), ""},
      {Opened(folder / "mapped", kOpenReadWrite, ClassId::MemoryMappedFileStream), ""},
      {Temporary(folder.Path()), ""},
  };
  // Trace for each stream: ten bytes are written, -3 from the end is position 7, and a read of 8
  // gives the three that remain.
  for (const auto& [stream, read_at_end] : cases) {
    SCOPED_TRACE(&stream - &cases[0].first);
    ASSERT_EQ(Write(*stream, "0123456789"), ResultOk);
    EXPECT_EQ(stream->Seek(-3, kSeekEnd), ResultOk);
    EXPECT_EQ(Read(*stream, 8), "789");
    // At the very end the kinds differ: the memory stream reports a failure, while the file
    // streams succeed with no bytes.
    EXPECT_EQ(Read(*stream, 8), read_at_end);
    // The position is 10 here, so -11 would land before the start.
    EXPECT_TRUE(Failed(stream->Seek(-11, kSeekCurrent)));
    // Cutting the stream to 4 bytes also pulls the position back from 10 to 4.
    EXPECT_EQ(stream->SetSize(4), ResultOk);
    EXPECT_EQ(Ask(stream, &CuxStream_i::GetPosition), 4);

    Ref<CuxStream_i> clone;
    ASSERT_EQ(stream->Clone(clone.Put()), ResultOk);
    // The clone starts at position 0 and moves on its own: reading it leaves the source at 4.
    EXPECT_EQ(Read(*clone, 9), "0123");
    EXPECT_EQ(Ask(stream, &CuxStream_i::GetPosition), 4);

    const auto wide = As<CuxStream64_i>(stream);
    u64 read = 0;
    u64 written = 0;
    // From position 1 of 4 only three bytes are left of the 100 asked for. The clone stands at 4
    // after its read, so "123" lands behind "0123".
    EXPECT_EQ(wide->SetPosition(1), ResultOk);
    EXPECT_EQ(wide->CopyTo(clone.Get(), 100, &read, &written), ResultOk);
    EXPECT_EQ(std::pair(read, written), std::pair(3UL, 3UL));
    EXPECT_EQ(ContentOf(*clone), "0123123");
    EXPECT_EQ(stream->SetPosition(0), ResultOk);
    // A stream refuses to be its own target, through either interface.
    EXPECT_EQ(stream->CopyTo(stream.Get(), 4, nullptr, nullptr), ResultInvalidArgument);
    EXPECT_EQ(wide->CopyTo(stream.Get(), 4, nullptr, nullptr), ResultInvalidArgument);

    FaultyStream full;
    // The target takes 2 bytes and the copy needs 4, so the failure of the target must come back
    // to the caller of CopyTo.
    full.max_size = 2;
    EXPECT_EQ(stream->CopyTo(&full, 4, nullptr, nullptr), ResultWriteFailed);
  }
}

TEST(MemoryStream, GrowsByChunksAndZeroesWhatItGains) {
  const auto stream = MemoryStream("0123456789");
  EXPECT_EQ(Ask(stream, &CuxMemoryStream_i::GetCapacity), 1024);
  // Cutting to 2 and growing to 4 must not bring the old "23" back: gained bytes are zero even
  // where the buffer held others before.
  Must(stream->SetSize(2));
  Must(stream->SetSize(4));
  EXPECT_EQ(ContentOf(*stream), "01" + Zeros(2));
  EXPECT_EQ(stream->SetPosition(5), ResultOutOfRange);
  // An origin of 7 is accepted rather than refused.
  EXPECT_EQ(stream->Seek(1, 7), ResultOk);
  // This size is 2^64 - 6, which would wrap to 0 if it were rounded up to whole chunks of 1024. It
  // has to be refused, with the size still 4 afterwards.
  EXPECT_EQ(stream->SetSize(~u64{0} - 5), ResultOutOfMemory);
  EXPECT_EQ(Ask(stream, &CuxStream_i::GetSize), 4);

  // After Init with zeros the capacity follows the content exactly: three bytes give a capacity of
  // 3, not 1024.
  Must(stream->Init(0, 0));
  Must(Write(*stream, "abc"));
  EXPECT_EQ(Ask(stream, &CuxMemoryStream_i::GetCapacity), 3);
  void* own_bytes = nullptr;
  Must(stream->GetPointer(0, &own_bytes));
  // The source lies in the stream's own buffer, which must grow from 3 to 6 for this write. The
  // old bytes have to stay readable until they are copied.
  Must(stream->Write(own_bytes, 3, nullptr));
  EXPECT_EQ(ContentOf(*stream), "abcabc");
}

TEST(FileStream, ModesDecideWhatOpens) {
  const TempFolder folder;
  Ref<CuxFileStream_i> stream;
  // None of these modes may create the missing file, whereas kOpenWrite does so further down.
  for (const u32 mode : {0, 1, 7}) {
    EXPECT_EQ(OpenInto(stream, folder / "new", mode), ResultOpenFailed) << mode;
  }
  EXPECT_EQ(Read(*stream, 1), "ResultWrongOpenState");
  EXPECT_EQ(OpenInto(stream, folder.Path(), kOpenRead), ResultOpenFailed);
  // A plain open of a pipe for reading waits until a writer comes, and none ever does here. The
  // stream must refuse it without hanging.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(OpenInto(stream, folder / "pipe", kOpenRead), ResultOpenFailed);

  ASSERT_EQ(OpenInto(stream, folder / "new", kOpenWrite), ResultOk);
  EXPECT_EQ(Write(*stream, "abc"), ResultOk);
  EXPECT_EQ(Read(*stream, 1), "ResultReadFailed");
  EXPECT_EQ(stream->Reopen(0), ResultWrongOpenState);
  EXPECT_EQ(stream->Close(), ResultOk);
  EXPECT_EQ(stream->Close(), ResultWrongOpenState);
  // Close keeps the path, so Reopen needs only a mode.
  EXPECT_EQ(stream->Reopen(kOpenRead), ResultOk);
  EXPECT_EQ(Write(*stream, "x"), ResultWriteFailed);
  EXPECT_EQ(Read(*stream, 9), "abc");
  EXPECT_EQ(OpenInto(stream, folder / "new", kOpenReadWrite | kOpenTruncate), ResultOk);
  EXPECT_EQ(ReadFile(folder / "new"), "");
}

TEST(FileStream, NamesAreUtf8WithEscapesForOtherBytes) {
  const TempFolder folder;
  folder.Add("日本😀.jpg", "unicode");
  folder.Add("\xE9.jpg", "latin");
  const auto stream = New<CuxFileStream_i>(ClassId::FileStream);
  const std::u16string place = folder.Path().u16string() + u'/';
  Must(stream->Open((place + u"日本😀.jpg").c_str(), kOpenRead, true));
  EXPECT_EQ(Read(*stream, 9), "unicode");
  // The byte E9 alone is not valid UTF-8. It is named by the unit 0xDC00 + 0xE9 = 0xDCE9, which
  // leads back to exactly that byte.
  Must(stream->ReopenAs((place + u"\xDCE9.jpg").c_str()));
  EXPECT_EQ(Read(*stream, 9), "latin");
  // This mode would create a missing file, so the failure shows that the name itself has no form
  // in bytes.
  EXPECT_EQ(stream->Open((place + u"\xD800.jpg").c_str(), kOpenReadWrite, true), ResultOpenFailed);
  // One unit that is not ASCII, wherever it stands, is never taken for another.
  for (std::size_t before = 0; before < 17; ++before) {
    const std::string prefix(before, 'n');
    // Each file holds its own prefix, so the content tells which one was opened; the first is
    // empty and reads as "". The 17 lengths move the é through every place of a block of 16 units.
    folder.Add(prefix + "\xC3\xA9.jpg", prefix);
    const std::u16string name = place + std::u16string(before, u'n') + u"\u00E9.jpg";
    Must(stream->Open(name.c_str(), kOpenRead, true));
    EXPECT_EQ(Read(*stream, 20), prefix) << before;
  }
  // Paths of up to 255 units are opened in another way than longer ones.
  for (const std::size_t size : {255, 256}) {
    // The 4 is for ".jpg", so the folder, the run of n and the ending together make exactly `size`
    // units. With a folder part of 20 units, 255 leaves 231 times n.
    const std::string name = std::string(size - place.size() - 4, 'n') + ".jpg";
    folder.Add(name, "long");
    Must(stream->Open((place + std::u16string(name.begin(), name.end())).c_str(), kOpenRead, true));
    EXPECT_EQ(Read(*stream, 9), "long");
  }

  // With the last argument false the path is only recorded, so "a.jpg" need not exist.
  Must(stream->Open(u"a.jpg", kOpenRead, false));
  std::u16string path = u"#######";
  u32 length = 0;
  Must(stream->GetPath(path.data(), &length));
  EXPECT_EQ(length, 5);
  // GetPath writes no terminator: five units change, and the two # behind them stay.
  EXPECT_EQ(Utf8(path), "a.jpg##");
}

// A missing file is missing, whatever way of opening the factory takes, and it makes none.
TEST(FileStream, ParsingAMissingFileMakesNone) {
  const TempFolder folder;
  const fs::path missing = folder / "photo.jpg";
  const auto factory = New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory);
  Ref<CuxRootBlockParse_i> root;
  // kOpenReadWrite on a file stream makes a missing file, so the factory must keep that from
  // happening when it parses.
  for (const u32 mode : {u32{kOpenRead}, u32{kOpenReadWrite}, kOpenReadWrite | kOpenShareWrite}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(factory->ParseFile(missing.u16string().c_str(), mode, root.Put()), ResultOpenFailed);
    EXPECT_FALSE(fs::exists(missing));
    for (const std::string_view bytes : {"", "no picture"}) {
      const fs::path present = folder.Add("present", bytes);
      EXPECT_EQ(factory->ParseFile(present.u16string().c_str(), mode, root.Put()),
                ResultNotSupported);
      EXPECT_EQ(ReadFile(present), bytes) << "a file that was there stays";
    }
  }
}

TEST(FileStream, SharingProtectsAFileInUse) {
  struct Case {
    u32 held;
    u32 wanted;
    bool opens;
  };
  // Both sides have to agree: what the holder shares must cover what the second wants, and the
  // reverse. Under the same holder 11, a wanted 9 is refused while 25 opens.
  constexpr Case kCases[] = {{1, 1, false},  {1, 7, false},  {3, 25, false},
                             {25, 3, false}, {9, 9, true},   {9, 27, false},
                             {11, 9, false}, {11, 25, true}, {27, 27, true}};
  const TempFolder folder;
  const fs::path path = folder.Add("file", "intact");
  for (const Case& test : kCases) {
    const auto holder = Opened(path, test.held);
    Ref<CuxFileStream_i> second;
    EXPECT_EQ(OpenInto(second, path, test.wanted), test.opens ? ResultOk : ResultOpenFailed)
        << test.held << " then " << test.wanted;
    // Even a refused open must leave the content alone, so the file is read after every attempt.
    EXPECT_EQ(ReadFile(path), "intact");
  }

  const auto first = Opened(path, kOpenRead | kOpenShareRead);
  const auto second = Opened(path, kOpenRead | kOpenShareRead);
  EXPECT_EQ(first->Lock(0xFFFFFFFF), ResultOk);
  // Both streams belong to one process and still exclude each other. A lock that the system keeps
  // per process, as with fcntl, would let the second in.
  EXPECT_EQ(second->Lock(5), ResultLockTimeout);
  EXPECT_EQ(first->Unlock(), ResultOk);
  // With the lock free again, even a wait of 0 is enough.
  EXPECT_EQ(second->Lock(0), ResultOk);
}

/// Another descriptor for the open of `path` that this process holds, as a task that reads the
/// descriptors of processes takes one for a moment.
int DuplicateOpenOf(const fs::path& path) {
  // Each entry is a link to what the descriptor has open. An entry that cannot be read gives an
  // empty path, which matches nothing. The caller owns the returned descriptor and must close it;
  // -1 means that none matched.
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code failed;
    if (fs::read_symlink(entry.path(), failed) == path) {
      return ::dup(std::stoi(entry.path().filename().string()));
    }
  }
  return -1;
}

TEST(FileStream, AnOpenThatWasJustClosedHoldsTheFileOnlyAMoment) {
  const TempFolder folder;
  // The links under /proc show resolved paths, so the path must be canonical for the comparison to
  // find it.
  const fs::path path = fs::canonical(folder.Add("file", "intact"));
  Ref<CuxFileStream_i> first = Opened(path, kOpenRead);
  // A duplicate shares the open file with the original, so whatever is held on that open outlasts
  // the release of `first`.
  const int lingering = DuplicateOpenOf(path);
  ASSERT_GE(lingering, 0);
  first.Reset();
  // The open lingers while the other descriptor is held, which is not for long. The holder stays
  // on the processor meanwhile, as a sleep might keep it off far longer.
  std::thread letting_go([lingering] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(150);
    while (std::chrono::steady_clock::now() < until) {
    }
    ::close(lingering);
  });
  Ref<CuxFileStream_i> second;
  // `first` shared nothing, so this open can succeed only by outwaiting the duplicate. The check
  // does not leave the test on failure, because a thread destroyed before its join would end the
  // process.
  EXPECT_EQ(OpenInto(second, path, kOpenReadWrite), ResultOk);
  letting_go.join();
}

TEST(FileStream, ReadingAheadGivesTheBytesOfTheFile) {
  const TempFolder folder;
  // The stream keeps a head of up to 24576 bytes. The sizes lie below it, exactly on it and beyond
  // it, as well as around 4096.
  for (const u64 size : {0, 4000, 4096, 5000, 24576, 45000}) {
    Blob bytes = Pattern(size);
    const std::u16string name = folder.Add("file", bytes).u16string();
    {
      // A reader takes no status of the file, and learns its length from its reads.
      const Ref<CuxFileStream> reader = MakeObject<CuxFileStream>();
      Must(reader->OpenReadingAhead(name.c_str(), kOpenRead));
      // The first read starts at 4090 and crosses 4096, the next goes back to the start, and 50000
      // lies beyond every size used. There substr starts at the end and expects nothing.
      for (const u64 offset : {4090, 0, 4096, 50000}) {
        Must(reader->SetPosition(offset));
        EXPECT_EQ(Read(*reader, 20), bytes.substr(std::min(offset, bytes.size()), 20)) << size;
      }
      EXPECT_EQ(ContentOf(*reader), bytes);
    }

    const Ref<CuxFileStream> file = MakeObject<CuxFileStream>();
    Must(file->OpenReadingAhead(name.c_str(), kOpenReadWrite));
    // `bytes` is captured by reference, so the same checks serve after each change. At size 45000,
    // offset 44990 with count 6000 must give just the last 10 bytes.
    const auto expect_bytes = [&] {
      EXPECT_EQ(ContentOf(*file), bytes);
      for (const u64 offset : {0, 4090, 4990, 24570, 24576, 28670, 44990, 25000, 50000}) {
        for (const u64 count : {8, 20, 4095, 6000}) {
          Must(file->SetPosition(offset));
          EXPECT_EQ(Read(*file, count), bytes.substr(std::min(offset, bytes.size()), count));
        }
      }
    };
    expect_bytes();
    // Other bytes and 100 more of them: anything still kept from before the write would show.
    bytes = Pattern(size + 100, 2);
    Must(file->SetPosition(0));
    Must(Write(*file, bytes));
    expect_bytes();
    // A size of 5000 is cut to 3750 here, so a read at 4090 must give nothing although the stream
    // may have held those bytes.
    bytes.resize(size / 4 * 3);
    Must(file->SetSize(bytes.size()));
    expect_bytes();
  }
  // Without a status, the first read is what refuses a folder or a pipe.
  const Ref<CuxFileStream> file = MakeObject<CuxFileStream>();
  EXPECT_EQ(file->OpenReadingAhead(folder.Path().u16string().c_str(), kOpenRead), ResultOpenFailed);
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(file->OpenReadingAhead((folder / "pipe").u16string().c_str(), kOpenRead),
            ResultOpenFailed);
  EXPECT_FALSE(file->IsOpen());
}

TEST(FileStream, AHeadShowsOnlyItsOwnFile) {
  // Streams that close leave the rooms of their heads to the next ones, which must never show what
  // an earlier file held there, whatever their order and however many are open at once.
  const TempFolder folder;
  const Blob large = Pattern(30000);
  const Blob small = Pattern(100, 2);
  const std::u16string large_name = folder.Add("large", large).u16string();
  const std::u16string small_name = folder.Add("small", small).u16string();
  const std::u16string empty_name = folder.Add("empty", Blob()).u16string();
  const auto open = [](const std::u16string& name) {
    const Ref<CuxFileStream> file = MakeObject<CuxFileStream>();
    // Six of these are open on one file at once, which needs kOpenShareRead on each of them.
    Must(file->OpenReadingAhead(name.c_str(), kOpenRead | kOpenShareRead));
    return file;
  };
  const auto held = [](CuxFileStream& file) {
    const ByteView view = file.Held(0);
    return Blob(view.begin(), view.end());
  };
  for (int round = 0; round < 3; ++round) {
    std::vector<Ref<CuxFileStream>> larges;
    for (int i = 0; i < 6; ++i) larges.push_back(open(large_name));
    // The file has 30000 bytes, but only the first 24576 are held.
    for (const Ref<CuxFileStream>& file : larges) EXPECT_EQ(held(*file), large.substr(0, 24576));
    larges.clear();
    const Ref<CuxFileStream> file = open(small_name);
    // The small file may now get a room that was full of the large one. Its view must end after
    // its own 100 bytes.
    EXPECT_EQ(held(*file), small);
    EXPECT_EQ(Read(*file, 200), small);
    EXPECT_EQ(ContentOf(*file), small);
    const Ref<CuxFileStream> empty = open(empty_name);
    EXPECT_TRUE(empty->Held(0).empty());
    EXPECT_EQ(ContentOf(*empty), Blob());
  }
}

TEST(FileStream, AViewOfTheHeadIsWhatAReadWouldGive) {
  const TempFolder folder;
  Blob bytes = Pattern(30000);
  const std::u16string name = folder.Add("file", bytes).u16string();
  const Ref<CuxFileStream> file = MakeObject<CuxFileStream>();
  Must(file->OpenReadingAhead(name.c_str(), kOpenReadWrite));
  // Whether the view is of the stream's own memory.
  const auto view_at = [&](u64 offset, u64 count) {
    // ViewExactAt either points into the memory of the stream or fills `room`; comparing the two
    // addresses tells which. The bytes and the new position must be the same both ways.
    Bytes room(count);
    const ByteView view = ViewExactAt(*file, offset, room);
    EXPECT_EQ(Blob(view.begin(), view.end()), bytes.substr(offset, count)) << offset;
    EXPECT_EQ(Ask(file, &CuxFileStream::GetPosition), offset + count);
    return view.data() != room.data();
  };
  EXPECT_TRUE(view_at(0, 8));
  // 24000 + 576 = 24576, so this run ends exactly where the head does. The next one, 24570 + 20,
  // reaches 14 bytes past it.
  EXPECT_TRUE(view_at(24000, 576));
  // Runs that reach beyond the head only a read can give.
  EXPECT_FALSE(view_at(24570, 20));
  EXPECT_FALSE(view_at(29990, 10));

  // A write makes the stream forget what it kept, so the next view is read, and shows new bytes.
  bytes = Pattern(bytes.size(), 2);
  Must(file->SetPosition(0));
  Must(Write(*file, bytes));
  EXPECT_FALSE(view_at(4090, 20));
  // The stream keeps bytes again by now, and they must be the new ones.
  EXPECT_TRUE(view_at(0, 8));
}

TEST(TemporaryFileStream, LeavesNothingBehind) {
  const TempFolder folder;
  auto stream = New<CuxTemporaryFileStream_i>(ClassId::TemporaryFileStream);
  EXPECT_EQ(Read(*stream, 1), "ResultNotInitialized");
  // The second Open on the same stream must remove the file of the first, as exactly one name may
  // be listed each time.
  for (int opened = 0; opened < 2; ++opened) {
    Must(stream->Open(folder.Path().u16string().c_str(), kOpenReadWrite, true));
    EXPECT_THAT(NamesIn(folder),
                testing::ElementsAre(testing::MatchesRegex(
                    "[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
  }
  EXPECT_EQ(fs::status(folder / NamesIn(folder)[0]).permissions(), fs::perms{0600});
  stream.Reset();
  EXPECT_THAT(NamesIn(folder), testing::IsEmpty());
}

TEST(TemporaryFileStream, AWorkStoreIsListedInNoFolder) {
  const TempFolder folder;
  const char* const before = std::getenv("TMPDIR");
  // The value is copied, since setenv may invalidate the pointer that getenv gave.
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", folder.Path().c_str(), 1);
  Ref<CuxStream_i> store = CreateWorkStream(WorkStreamKind::TemporaryFile, 0);
  // A variable that was not set is removed again, not set to an empty text. This comes before any
  // check, so none can leave the test with the changed folder.
  before ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");

  Must(Write(*store, "work"));
  EXPECT_EQ(ContentOf(*store), "work");
  EXPECT_THAT(NamesIn(folder), testing::IsEmpty()) << "a killed process would leave it there";
  Must(As<CuxTemporaryFileStream_i>(store)->SetTargetPath((folder / "target").u16string().c_str()));
  store.Reset();
  EXPECT_THAT(NamesIn(folder), testing::IsEmpty()) << "it has no name to give";
}

TEST(TemporaryFileStream, ReplacesItsTargetWholeOrNotAtAll) {
  const TempFolder folder;
  const fs::path target = folder.Add("target", "old");
  fs::permissions(target, fs::perms{0640});
  // The last reference to the stream goes as the lambda returns, so the target is looked at only
  // after that. SetTargetPath succeeds even where the replacement is refused later, so only the
  // files tell how it went.
  const auto commit = [](const fs::path& from, const fs::path& to, std::string_view bytes) {
    const auto stream = Temporary(from, !bytes.empty());
    if (!bytes.empty()) Must(Write(*stream, bytes));
    Must(stream->SetTargetPath(to.u16string().c_str()));
  };

  commit(folder.Path(), target, {});
  EXPECT_EQ(ReadFile(target), "old") << "a file that was never made replaces nothing";
  commit(folder.Path(), target, "new");
  EXPECT_EQ(ReadFile(target), "new");
  // /dev/shm is usually a file system of its own. A rename cannot cross from one to another, so
  // the content has to be copied.
  if (fs::is_directory("/dev/shm")) {
    commit("/dev/shm", target, Pattern(500'000));
    EXPECT_TRUE(ReadFile(target) == Pattern(500'000)) << "from another volume";
  }
  // A temporary file has 0600, so the 0640 of the old target must be carried over to the new one.
  EXPECT_EQ(fs::status(target).permissions(), fs::perms{0640});

  // Refused commits leave their files behind, two in all. A separate folder keeps them out of the
  // listing at the end.
  const TempFolder beside;
  const Blob before = ReadFile(target);
  for (const u32 mode : {u32{kOpenRead}, u32{kOpenRead | kOpenShareRead | kOpenShareWrite}}) {
    const auto holder = Opened(target, mode);
    commit(beside.Path(), target, "held");
    EXPECT_TRUE(ReadFile(target) == before) << "no stream shares the deletion of its file";
  }
  EXPECT_EQ(NamesIn(beside).size(), 2);

  commit(folder.Path(), folder / "fresh", "new");
  // A target that did not exist gets the permissions of any newly made file, not the 0600 of the
  // temporary one.
  EXPECT_EQ(fs::status(folder / "fresh").permissions(),
            fs::status(folder.Add("plain", "")).permissions());
  EXPECT_THAT(NamesIn(folder), testing::UnorderedElementsAre("target", "fresh", "plain"));
}

TEST(TemporaryFileStream, ReplacesTheFileThatALinkLeadsTo) {
  const TempFolder folder;
  fs::create_directory(folder / "photos");
  const fs::path photo = folder.Add("photos/photo.jpg", "old");
  fs::create_symlink("photos/photo.jpg", folder / "link");
  fs::create_symlink("link", folder / "chain");
  fs::create_symlink(photo, folder / "photos/absolute");
  // A relative link counts from the folder it lies in, so this one leads to photos/gone.jpg.
  fs::create_symlink("gone.jpg", folder / "photos/dangling");
  fs::create_symlink("loop", folder / "loop");
  const auto commit = [&](const fs::path& to, std::string_view bytes) {
    const auto stream = Temporary(folder.Path());
    Must(Write(*stream, bytes));
    Must(stream->SetTargetPath(to.u16string().c_str()));
  };

  for (const char* link : {"link", "chain", "photos/absolute"}) {
    // The name of the link is written as the content, so each round proves that its own commit
    // reached the photo.
    commit(folder / link, link);
    EXPECT_EQ(ReadFile(photo), link);
    EXPECT_TRUE(fs::is_symlink(folder / link));
  }
  commit(folder / "photos/dangling", "made");
  EXPECT_EQ(ReadFile(folder / "photos/gone.jpg"), "made");
  EXPECT_TRUE(fs::is_symlink(folder / "photos/dangling"));

  commit(folder / "loop", "lost");
  EXPECT_EQ(fs::read_symlink(folder / "loop"), "loop") << "a loop of links is refused";
  // 32 digits and 4 hyphens make the 36 characters of a temporary name.
  EXPECT_THAT(NamesIn(folder), testing::Contains(testing::MatchesRegex("[0-9A-Fa-f-]{36}")))
      << "the new content stays where it was written";
}

TEST(MappedStream, GrowsInGranulesAndIsCutBack) {
  const TempFolder folder;
  const fs::path path = folder / "file";
  const auto stream = Opened(path, kOpenReadWrite, ClassId::MemoryMappedFileStream);
  Must(Write(*stream, "0123456789"));
  // While open, the file is longer than its content: 10 bytes take a granule of 65536. Close cuts
  // it back to 10.
  EXPECT_EQ(fs::file_size(path), 65536);
  Must(stream->SetPosition(~u64{0} - 100));
  // The write would end at 2^64 - 100, which rounds up to 2^64 in granules and no longer fits 64
  // bits.
  EXPECT_EQ(Write(*stream, "x"), ResultSizeOverflow);
  EXPECT_EQ(stream->Close(), ResultOk);
  EXPECT_EQ(stream->Close(), ResultNotApplicable);
  EXPECT_EQ(ReadFile(path), "0123456789");

  // The refused Reopen leaves the stream closed, so the next one can still succeed.
  EXPECT_EQ(stream->Reopen(kOpenRead | kOpenShareRead), ResultAccessDenied);
  Must(stream->Reopen(kOpenRead));
  EXPECT_EQ(Write(*stream, "x"), ResultAccessDenied);
  // A mapped stream opened for reading cannot be placed beyond its 10 bytes.
  EXPECT_EQ(stream->SetPosition(11), ResultAccessDenied);
  EXPECT_EQ(stream->Lock(0), ResultNotSupported);
}

TEST(MappedStream, WritesAcrossTheEndOfAView) {
  // Three bytes short of 64 MiB, so a write of six puts three on each side of that boundary.
  constexpr u64 kPosition = (64 << 20) - 3;
  const TempFolder folder;
  const auto mapped = Opened(folder.Add("file", "head"), 3, ClassId::MemoryMappedFileStream);
  Must(mapped->SetSize(kPosition + 100));
  EXPECT_EQ(Read(*mapped, 4), "head");
  // Each round goes to the start and back to the boundary, so the view has to move. The second
  // round must replace every dash of the first.
  for (const char* bytes : {"------", "abcdef"}) {
    Must(mapped->SetPosition(0));
    Must(Write(*mapped, "H"));
    Must(mapped->SetPosition(kPosition));
    Must(Write(*mapped, bytes));
  }
  Must(mapped->Close());
  const auto file = Opened(folder / "file", kOpenRead);
  Must(file->SetPosition(kPosition));
  // From kPosition the file has 100 bytes left of the 200 asked for: the six written and 94 zeros.
  EXPECT_EQ(Read(*file, 200), "abcdef" + Zeros(94));
}

TEST(MappedStream, AnswersForAFileThatAnotherCutShort) {
  const TempFolder folder;
  const fs::path path = folder.Add("file", Pattern(200'000));
  // A byte beyond the end of the file would end the process, so the stream is tried in another.
  EXPECT_EXIT(
      {
        const auto stream = Opened(path, kOpenReadWrite, ClassId::MemoryMappedFileStream);
        Must(stream->SetPosition(150'000));
        const bool mapped = Read(*stream, 10) == Pattern(200'000).substr(150'000, 10);
        fs::resize_file(path, 100'000);
        const bool refused =
            Read(*stream, 10) == "ResultReadFailed" && Write(*stream, "x") == ResultWriteFailed &&
            stream->SetPosition(99'995) == ResultOk && Read(*stream, 10) == "ResultReadFailed" &&
            Ask(stream, &CuxStream_i::GetPosition) == 100'000;
        std::exit(mapped && refused ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(OffsetStream, ShiftsPositionsAndSizes) {
  const auto inner = MemoryStream(Pattern(50));
  const auto stream = NewInstance<CuxOffsetStream_i>(ClassId::OffsetStream);
  EXPECT_EQ(Read(*stream, 1), "ParseResultNotBound");
  Must(stream->Init(inner.Get(), 100));
  EXPECT_EQ(Ask(stream, &CuxStream_i::GetSize), 150);
  // Positions below the offset of 100 have no place in the inner stream, so 99 is refused.
  // Position 120 is byte 20 there, and 10 before the end is 150 - 10 = 140.
  EXPECT_EQ(stream->SetPosition(99), ParseResultFailed);
  Must(stream->Seek(120, kSeekStart));
  EXPECT_EQ(Read(*stream, 5), Pattern(50).substr(20, 5));
  Must(stream->Seek(-10, kSeekEnd));
  EXPECT_EQ(Ask(stream, &CuxStream_i::GetPosition), 140);
  // The offset is taken off sizes as well: 100 here leaves 0 bytes in the inner stream.
  Must(stream->SetSize(100));
  EXPECT_EQ(ContentOf(*inner), "");
}

}  // namespace
}  // namespace cux::test
