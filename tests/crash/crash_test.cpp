#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>

#include "crash/file_calls.h"
#include "crash/power_cut.h"
#include "proof/edit.h"
#include "proof/tree_walk.h"
#include "support/bitmap_builder.h"
#include "support/files.h"
#include "support/jpeg_builder.h"
#include "support/movie_builder.h"
#include "support/tiff_builder.h"
#include "support/xmp_builder.h"
#include "support/zr3_builder.h"
#include "support/zrw_builder.h"

// A save over a file, cut short by a killed process or a power cut at each of its calls that
// change the file, must leave the old file or the new one.

namespace cux::test {
namespace {

constexpr std::uint64_t kSector = 512;
/// A process killed inside a write keeps what the system has copied so far: it stops between
/// pages of its cache, which may be as small as this.
constexpr std::uint64_t kPage = 4096;
/// Large enough that a whole-file write is cut in several places.
constexpr std::size_t kScanSize = 400 << 10;
/// Beyond this many calls of one kind, a sample of them is taken; syncs and renames never are.
constexpr std::size_t kMostWrites = 40;
constexpr std::size_t kMostTears = 6;

const std::string kJpegIfd = "/app1/tiff/[0]ifd";

/// The payload of a file's first top-level box of `type`.
Blob BoxPayload(const Blob& file, std::string_view type) {
  for (std::size_t at = 0; at + 8 <= file.size();) {
    std::uint64_t size = NumberAt(file, at, 4, Endian::Big);
    std::size_t head = 8;
    if (size == 1) {
      size = NumberAt(file, at + 8, 8, Endian::Big);
      head = 16;
    } else if (size == 0) {
      size = file.size() - at;
    }
    if (size < head || size > file.size() - at) break;
    if (file.compare(at + 4, 4, type) == 0) return file.substr(at + head, size - head);
    at += size;
  }
  throw std::runtime_error("no box " + std::string(type));
}

Blob TiffImages(const Blob& file) {
  Blob images;
  for (IfdView ifd(file);; ifd = ifd.Next()) {
    images += ifd.Image();
    if (ifd.Link() == 0) return images;
  }
}

Blob BitmapPixels(const Blob& file) { return file.substr(NumberAt(file, 10, 4, Endian::Little)); }

/// A file, a save's edits, and the bytes of its picture or media, which must come through whole.
struct Subject {
  std::string name;
  std::string extension;
  Blob bytes;
  Edits edits;
  std::function<Blob(const Blob& file)> pictures;
};

void PrintTo(const Subject& subject, std::ostream* out) { *out << subject.name; }

Blob CameraJpeg() {
  const Ifd thumbnail = Ifd().Shorts(0x0103, {6}).Thumbnail(SmallJpeg({}, 8192, 2));
  const Ifd main = WithCameraTags(Ifd().Ascii(0x0132, "2020:01:02 03:04:05"));
  const Blob comment = Segment(0xFFFE, Pattern(3000));
  return SmallJpeg(ExifSegment(BuildTiff({main, thumbnail})) + comment, kScanSize);
}

/// A page whose IFD0 and a long artist lie behind its strip and room that an earlier save left, so
/// that a shorter artist takes the room and the file ends sooner.
Blob TiffEndingInItsDirectory() {
  Ifd page = GrayImage().Without(0x0111).Without(0x0117);
  page.Raw(0x0111, kLongField, 1, 8).Raw(0x0117, kLongField, 1, 256);
  page.Ascii(0x013B, std::string(300, 'a'));
  return BuildTiff({page}, Endian::Little, {.lead = Pattern(256, 7) + Zeros(600)});
}

std::vector<Subject> Subjects() {
  const Blob jpeg = CameraJpeg();
  const Blob zrw = SampleZrw(500);
  const auto zrw_images = [zrw](const Blob& file) {
    Blob images;
    for (const Blob& image : {Pattern(40, 2), Pattern(500, 3), Pattern(60, 4)}) {
      images += file.substr(zrw.find(image), image.size());
    }
    return images;
  };
  const std::string zr3_ifd = "/moov/ZelnoMetadata/ZMT1/TiffData/[0]ifd";
  const std::string movie_ifd = "/[0]moov/[0]udta/[0]ZLTH/[0]ZLDA" + kJpegIfd;
  const auto mdat = [](const Blob& file) { return BoxPayload(file, "mdat"); };
  return {
      {"GrowingJpeg", "jpg", jpeg, {SetLetters(kJpegIfd + "/{uint=315}", 300)}, FromScanOn},
      {"ShrinkingJpeg", "jpg", jpeg, {Remove("/[0]com")}, FromScanOn},
      {"JpegInThreePlaces",
       "jpg",
       jpeg,
       {SetText(kJpegIfd + "/{uint=306}", "2021:02:03 04:05:06"),
        SetText(kJpegIfd + "/exif/{uint=36867}", "2021:02:03 04:05:06"),
        SetNumber(kJpegIfd + "/exif/{uint=34855}", VariantType::Short, 400)},
       FromScanOn},
      {"GrowingTiff", "tif", SampleTiff(), {SetLetters("/[0]ifd/{uint=315}", 300)}, TiffImages},
      {"ShrinkingTiff",
       "tif",
       TiffEndingInItsDirectory(),
       {SetText("/[0]ifd/{uint=315}", "short")},
       TiffImages},
      {"MovieInThreeBoxes",
       "mov",
       SampleMov(),
       {SetText(movie_ifd + "/{uint=272}", "Zelno Z2"),
        SetText("/[0]moov/[0]udta/[0]XMP_/xmp:Rating", "5"),
        SetText("/[0]moov/[0]meta/[0]ilst/[1]ItemStruct/[0]data", "Other")},
       mdat},
      {"Zr3",
       "zr3",
       SampleZr3(),
       {SetLetters(zr3_ifd + "/{uint=315}", 100), SetLetters("/XMP/xmp/xmp:Label", 300)},
       mdat},
      {"Zrw",
       "zrw",
       zrw,
       {SetText("/ImageProp/{uint=2064}", "a longer one"),
        SetBytes("/optionaldata/{uint=3}", Pattern(200, 9), VariantType::Byte)},
       zrw_images},
      {"Bitmap",
       "bmp",
       RichBitmap(),
       {SetNumber("/bmpheader/bmpinfoheader/xpixpermeter", VariantType::Long, 11800),
        SetNumber("/bmpheader/reserved1", VariantType::Short, 7)},
       BitmapPixels},
  };
}

enum class Model { Kill, KillInWrite, Tear, PowerCut };

std::string NameOf(Model model) {
  switch (model) {
    case Model::Kill:
      return "Kill";
    case Model::KillInWrite:
      return "KillInWrite";
    case Model::Tear:
      return "Tear";
    case Model::PowerCut:
      return "PowerCut";
  }
  return {};
}

void PrintTo(Model model, std::ostream* out) { *out << NameOf(model); }

/// The first line of a list of differences, shortened.
std::string FirstOf(const std::string& lines) {
  return lines.substr(0, std::min(lines.find('\n'), std::size_t{100}));
}

/// What a file on the disk reads as, next to the old file and the new one.
class Judge {
 public:
  Judge(const Subject& subject, const Blob& saved)
      : subject_(subject),
        old_(LeavesAt(subject.bytes)),
        new_(LeavesAt(saved)),
        pictures_(subject.pictures(subject.bytes)) {}

  /// "old", "new", or what is wrong.
  const std::string& Of(const Blob& bytes) {
    const auto known = verdicts_.find(bytes);
    if (known != verdicts_.end()) return known->second;
    return verdicts_[bytes] = Judged(bytes);
  }

  static bool IsWhole(const std::string& verdict) { return verdict == "old" || verdict == "new"; }

 private:
  /// Through a fresh factory, from a file.
  Leaves LeavesAt(const Blob& bytes, Result* result = nullptr) const {
    const std::filesystem::path path = scratch_.Add("reopened." + subject_.extension, bytes);
    Ref<CuxRootBlockParse_i> root;
    const Result opened = New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory)
                              ->ParseFile(path.u16string().c_str(), kOpenRead, root.Put());
    if (result) *result = opened;
    if (Failed(opened)) return {};
    return ReadLeaves(*root);
  }

  bool PicturesAreWhole(const Blob& bytes) const {
    try {
      return subject_.pictures(bytes) == pictures_;
    } catch (const std::exception&) {
      return false;
    }
  }

  std::string Judged(const Blob& bytes) const {
    Result opened = ResultOk;
    const Leaves leaves = LeavesAt(bytes, &opened);
    if (Failed(opened)) return std::string("does not open: ") + ResultName(opened);
    const std::string from_old = Differences(old_, leaves, {});
    const std::string from_new = Differences(new_, leaves, {});
    const char* values = from_old.empty() ? "old" : from_new.empty() ? "new" : nullptr;
    if (!PicturesAreWhole(bytes)) {
      return std::string("damaged pictures, values ") + (values ? values : "mixed");
    }
    if (!values) {
      return "neither the old values nor the new (not old: " + FirstOf(from_old) +
             "; not new: " + FirstOf(from_new) + ")";
    }
    return values;
  }

  const Subject& subject_;
  TempFolder scratch_;
  Leaves old_;
  Leaves new_;
  Blob pictures_;
  std::map<Blob, std::string> verdicts_;
};

/// A subject's file in a folder of its own, saved under a fault.
class Rig {
 public:
  struct Run {
    Result saved = ResultOk;
    std::vector<FileCall> journal;
    FileId original;  ///< The identity of the file that the save began with.
    FileId left;      ///< The identity of the file that it left under the name.
    Blob file;
    std::vector<std::string> others;  ///< The names of files that it left beside the file.
  };

  explicit Rig(const Subject& subject, const std::string& stem = "subject")
      : subject_(subject), path_(folder_ / (stem + '.' + subject.extension)) {}

  /// With `retry`, the same root then saves once more, with nothing failing, and tells of that
  /// there.
  Run Save(const Fault& fault, Run* retry = nullptr) const {
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      std::filesystem::remove(entry.path());
    }
    WriteFile(path_, subject_.bytes);
    Run run{.original = IdOf(path_)};
    const auto factory = New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory);
    Ref<CuxRootBlockParse_i> root;
    Must(factory->ParseFile(path_.u16string().c_str(), kOpenReadWrite, root.Put()));
    for (const Edit& edit : subject_.edits) Must(edit.ApplyTo(*root));
    {
      const FileCalls calls(folder_.Path(), fault);
      run.saved = root->Save(nullptr);
      // Whatever the root does when it goes reaches the disk no more than the save's last calls.
      if (!retry) root = nullptr;
      run.journal = calls.Journal();
    }
    Look(run);
    if (retry) {
      *retry = {.original = IdOf(path_)};
      const FileCalls calls(folder_.Path());
      retry->saved = root->Save(nullptr);
      root = nullptr;
      retry->journal = calls.Journal();
      Look(*retry);
    }
    return run;
  }

  const std::filesystem::path& Path() const { return path_; }
  FileId FolderId() const { return IdOf(folder_.Path()); }

 private:
  /// What the folder holds after a run.
  void Look(Run& run) const {
    run.left = IdOf(path_);
    run.file = ReadFile(path_);
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      if (entry.path() != path_) run.others.push_back(entry.path().filename());
    }
  }

  const Subject& subject_;
  TempFolder folder_;
  std::filesystem::path path_;
};

/// Where a fault strikes, and how it is told.
struct Point {
  Fault fault;
  std::string label;
};

std::string Describe(const FileCall& call, std::size_t number) {
  std::string text = "call " + std::to_string(number) + ", " + call.function;
  if (call.kind == FileCall::Kind::Write) {
    text += " at " + std::to_string(call.offset) + " of " + std::to_string(call.bytes.size());
  }
  return text;
}

bool IsWrite(const FileCall& call) { return call.kind == FileCall::Kind::Write; }

/// The writes to strike at: all, or an even sample with the first and the last.
std::vector<std::size_t> ChosenWrites(const std::vector<FileCall>& journal) {
  std::vector<std::size_t> writes;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (IsWrite(journal[i])) writes.push_back(i);
  }
  if (writes.size() <= kMostWrites) return writes;
  std::vector<std::size_t> sample;
  for (std::size_t k = 0; k < kMostWrites; ++k) {
    sample.push_back(writes[k * (writes.size() - 1) / (kMostWrites - 1)]);
  }
  return sample;
}

std::vector<Point> KillPoints(const std::vector<FileCall>& journal) {
  const std::vector<std::size_t> writes = ChosenWrites(journal);
  std::vector<Point> points;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (!IsWrite(journal[i]) || std::ranges::find(writes, i) != writes.end()) {
      points.push_back({{.kill_at = i}, "killed before " + Describe(journal[i], i)});
    }
  }
  return points;
}

/// Each chosen write torn at the bounds of `unit` inside it, or at its first, middle and last.
std::vector<Point> TearPoints(const std::vector<FileCall>& journal, std::uint64_t unit) {
  std::vector<Point> points;
  for (const std::size_t i : ChosenWrites(journal)) {
    const FileCall& write = journal[i];
    std::vector<std::uint64_t> bounds;
    for (std::uint64_t bound = (write.offset / unit + 1) * unit;
         bound < write.offset + write.bytes.size(); bound += unit) {
      bounds.push_back(bound);
    }
    if (bounds.size() > kMostTears) {
      bounds = {bounds.front(), bounds[bounds.size() / 2], bounds.back()};
    }
    for (const std::uint64_t bound : bounds) {
      points.push_back({{.kill_at = i, .torn_at = bound},
                        Describe(write, i) + " torn at " + std::to_string(bound)});
    }
  }
  return points;
}

class Crash : public testing::TestWithParam<std::tuple<Subject, Model>> {};

TEST_P(Crash, LeavesTheOldFileOrTheNew) {
  const auto& [subject, model] = GetParam();
  const Rig rig(subject);
  const Rig::Run untouched = rig.Save({});
  ASSERT_EQ(untouched.saved, ResultOk);
  Judge judge(subject, untouched.file);
  ASSERT_EQ(judge.Of(untouched.file), "new");
  EXPECT_THAT(untouched.others, testing::IsEmpty()) << "a save that completes leaves other files";
  EXPECT_GT(untouched.journal.size(), 0U) << "the save changes nothing that is watched";

  std::vector<std::string> broken;
  std::size_t tried = 0;
  std::size_t left_over = 0;
  const auto judge_run = [&](const Point& point) {
    const Rig::Run run = rig.Save(point.fault);
    const std::string& verdict = judge.Of(run.file);
    ++tried;
    left_over += !run.others.empty();
    const std::size_t at = point.fault.kill_at;
    if (run.journal.size() <= at || run.journal[at].function != untouched.journal[at].function) {
      broken.push_back(point.label + ": the save took another course before the fault");
    } else if (!Judge::IsWhole(verdict)) {
      broken.push_back(point.label + ": " + verdict);
    } else if (Succeeded(run.saved) && verdict != "new") {
      broken.push_back(point.label + ": the save succeeded and the file is old");
    }
  };

  if (model == Model::Kill) {
    for (const Point& point : KillPoints(untouched.journal)) judge_run(point);
  } else if (model == Model::KillInWrite) {
    for (const Point& point : TearPoints(untouched.journal, kPage)) judge_run(point);
  } else if (model == Model::Tear) {
    for (const Point& point : TearPoints(untouched.journal, kSector)) judge_run(point);
  } else {
    const FileId folder = rig.FolderId();
    for (std::size_t n = 0; n <= untouched.journal.size(); ++n) {
      const std::string at = n < untouched.journal.size()
                                 ? "power cut before " + Describe(untouched.journal[n], n)
                                 : "power cut after the save";
      for (const DiskState& state :
           PowerCutStates(rig.Path().filename(), folder, untouched.original, subject.bytes,
                          std::span(untouched.journal).first(n))) {
        ++tried;
        const std::string verdict = state.bytes ? judge.Of(*state.bytes) : "the file is gone";
        if (!Judge::IsWhole(verdict)) broken.push_back(at + ", " + state.label + ": " + verdict);
      }
    }
  }

  std::cout << subject.name << ", " << NameOf(model) << ": " << tried << " faults, "
            << broken.size() << " leave a broken file, " << left_over
            << " leave another file in the folder\n";
  std::string lines;
  for (std::size_t i = 0; i < std::min<std::size_t>(broken.size(), 8); ++i) {
    lines += "  " + broken[i] + '\n';
  }
  EXPECT_TRUE(broken.empty()) << broken.size() << " of " << tried
                              << " faults leave neither the old file nor the new:\n"
                              << lines;
}

const auto kSubjectAndModel = [](const auto& test) {
  return std::get<0>(test.param).name + '_' + NameOf(std::get<1>(test.param));
};

INSTANTIATE_TEST_SUITE_P(, Crash,
                         testing::Combine(testing::ValuesIn(Subjects()),
                                          testing::Values(Model::Kill, Model::KillInWrite,
                                                          Model::Tear, Model::PowerCut)),
                         kSubjectAndModel);

bool MakesAFile(const std::vector<FileCall>& journal) {
  return std::ranges::any_of(
      journal, [](const FileCall& call) { return call.kind == FileCall::Kind::Create; });
}

// A save that would write a new file beside the picture, and cannot make it, refuses and leaves the
// file as it was, so that it can be tried again: a rewrite where the file lies could be left half
// done by a crash. Only a folder that may not be written is a reason to rewrite it there.
TEST(NewFile, ThatCannotBeMadeRefusesTheSaveUntilThereIsRoom) {
  std::size_t tried = 0;
  for (const Subject& subject : Subjects()) {
    SCOPED_TRACE(subject.name);
    const Rig rig(subject);
    const Rig::Run free = rig.Save({});
    ASSERT_EQ(free.saved, ResultOk);
    if (!MakesAFile(free.journal)) continue;
    ++tried;
    // No room for a block or an inode, no quota left, no descriptor left in the process or the
    // system.
    for (const int error : {ENOSPC, EDQUOT, EMFILE, ENFILE}) {
      SCOPED_TRACE(std::strerror(error));
      Rig::Run retried;
      const Rig::Run refused = rig.Save({.creation_error = error}, &retried);
      EXPECT_EQ(refused.saved, ResultWriteFailed);
      EXPECT_TRUE(refused.file == subject.bytes);
      EXPECT_EQ(refused.left, refused.original) << "another file took the name";
      EXPECT_THAT(refused.others, testing::IsEmpty());
      EXPECT_FALSE(std::ranges::any_of(refused.journal, &FileCall::done)) << "the save wrote";
      EXPECT_EQ(retried.saved, ResultOk);
      EXPECT_TRUE(retried.file == free.file);
      EXPECT_THAT(retried.others, testing::IsEmpty());
    }
    const Rig::Run forbidden = rig.Save({.creation_error = EACCES});
    EXPECT_EQ(forbidden.saved, ResultOk);
    EXPECT_TRUE(forbidden.file == free.file);
    EXPECT_EQ(forbidden.left, forbidden.original) << "not rewritten where it lies";
  }
  EXPECT_GE(tried, 4U) << "too few saves write a new file";
}

// A process killed after the new file is complete, before it takes the picture's name, leaves it
// beside the picture, hidden, under a name that begins with the picture's: as much of it as the
// folder allows, and never part of a character.
TEST(NewFile, ThatAKilledSaveLeavesIsNamedAfterThePicture) {
  const Subject subject = Subjects().front();
  // 254 bytes with the extension, of which the last 24 are two bytes to a character.
  std::string longest(230, 'a');
  for (int i = 0; i < 10; ++i) longest += "\u00e9";
  for (const std::string& stem : {std::string("IMG_0001"), longest}) {
    SCOPED_TRACE(stem.size());
    const Rig rig(subject, stem);
    const std::string picture = rig.Path().filename();
    const Rig::Run untouched = rig.Save({});
    ASSERT_EQ(untouched.saved, ResultOk);
    const auto rename =
        std::ranges::find(untouched.journal, FileCall::Kind::Rename, &FileCall::kind);
    ASSERT_NE(rename, untouched.journal.end());
    const Rig::Run killed =
        rig.Save({.kill_at = static_cast<std::size_t>(rename - untouched.journal.begin())});
    ASSERT_NE(killed.saved, ResultOk);
    ASSERT_THAT(killed.others, testing::SizeIs(1));
    const std::string& left = killed.others.front();
    EXPECT_TRUE(ReadFile(rig.Path().parent_path() / left) == untouched.file);
    EXPECT_LE(left.size(), 255U);
    ASSERT_EQ(left.front(), '.');
    std::size_t common = 0;
    while (common + 1 < left.size() && common < picture.size() &&
           left[common + 1] == picture[common]) {
      ++common;
    }
    const bool fits = picture.size() < 200;
    EXPECT_GE(common, fits ? picture.size() : 200) << left;
    if (common < picture.size()) {
      EXPECT_NE(static_cast<unsigned char>(picture[common]) & 0xC0, 0x80) << "a character is cut";
    }
  }
}

/// Exif and XMP edited with a comment of a few pages between them, which one write of both crosses.
Subject JpegPagesApart() {
  const Ifd main = Ifd().Ascii(0x0132, "2020:01:02 03:04:05");
  const Blob comment = Segment(0xFFFE, Pattern(3 * kPage));
  const Blob xmp = XmpSegment(XmpPacketOf("<xmp:Rating>3</xmp:Rating>", {}, 2048));
  return {"JpegPagesApart",
          "jpg",
          SmallJpeg(ExifSegment(BuildTiff({main})) + comment + xmp, kScanSize),
          {SetText("/app1/tiff/[0]ifd/{uint=306}", "2021:02:03 04:05:06"),
           SetText("/app1/xmp/xmp:Rating", "5")},
          FromScanOn};
}

// One write that crosses a page is no step of its own against a killed process: the system may
// stop it between pages, and leave the Exif new and the XMP old.
INSTANTIATE_TEST_SUITE_P(PagesApart, Crash,
                         testing::Combine(testing::Values(JpegPagesApart()),
                                          testing::Values(Model::Kill, Model::KillInWrite,
                                                          Model::Tear, Model::PowerCut)),
                         kSubjectAndModel);

}  // namespace
}  // namespace cux::test
