/*
 * Recognises a stream's format by comparing its first bytes, or its file name's extension, with
 * the rows of a table. Two tables serve two sets of codes, and Detect runs the same steps over
 * either: read the head, go back to the start, take the first row that matches. FileTypeCheckOf
 * translates a code of the first set into the second without reading again, where the tables allow
 * it.
 */
#include "paths/factory/detection.h"

#include <algorithm>
#include <string>
#include <utility>

#include "runtime/object/component.h"

namespace cux {
namespace {

using namespace std::string_view_literals;

/// A row matches by its signature or, if it has none, by the extension of the file's name.
struct FileTypeSignatureRow {
  // From the set of codes that belongs to the row's table; the two sets must not be mixed.
  u32 code;
  /// '?' stands for any byte.
  std::string_view signature;
  // In lower case, because HasExtension folds only the file's name.
  std::u16string_view extension = {};
};

// The sv suffix keeps the NUL bytes. Without it the length would stop at the first NUL, and
// "II*\0" would shrink to three characters.
constexpr std::string_view kZrwSignature = "II\x1A\0\0\0HEAPXMRT\x02\0\x01\0"sv;
constexpr std::string_view kTiffRawSignature = "MM\0*????\xBA\xB0\xAC\xBB"sv;
constexpr std::string_view kZr2Signature = "II*\0????ZR\x02\0"sv;
constexpr std::string_view kJpegSignature = "\xFF\xD8";
constexpr std::string_view kBigEndianTiffSignature = "MM\0*"sv;
constexpr std::string_view kLittleEndianTiffSignature = "II*\0"sv;
constexpr std::string_view kZr3Signature = "????ftypzrx ";

// The first match wins, so the raw formats stand before the TIFF that they build on.
constexpr FileTypeSignatureRow FileTypeSignatureTable[] = {
    {kFormatZrw, kZrwSignature},
    {kFormatTiffRaw, kTiffRawSignature},
    {kFormatZr2, kZr2Signature},
    {kFormatJpeg, kJpegSignature},
    {kFormatTiff, kBigEndianTiffSignature},
    {kFormatTiff, kLittleEndianTiffSignature},
    {kFormatBitmap, "BM"},
    {kFormatMov, "????ftypqt  ????qt  ZAEP"},
    {kFormatAvi, {}, u".avi"},
    {kFormatAvi, {}, u".asf"},
    {kFormatMp4, "????ftypmp42????mp42avc1ZAEP"},
    {kFormatMp4, "????ftypmp42????mp42avc1ifrmZAEP"},
    {kFormatZr3, kZr3Signature},
    {kFormatMp4, "????ftypmp42????mp42hvc1ZAEP"},
    {kFormatMp4, "????ftypKTVC????KTVCmp42iso2"},
};

// The mp42 rows here leave the later brands open, so one pattern with ZAEP at offset 24 accepts
// both avc1 and hvc1, which the first table spells out in separate rows.
constexpr FileTypeSignatureRow FileTypeCheckTable[] = {
    {kDetectedJpeg, kJpegSignature},
    {kDetectedZrw, kZrwSignature},
    {kDetectedTiffRaw, kTiffRawSignature},
    {kDetectedZr2, kZr2Signature},
    {kDetectedTiff, kBigEndianTiffSignature},
    {kDetectedTiff, kLittleEndianTiffSignature},
    {kDetectedBitmap, "BM"},
    {kDetectedMov, "????ftypqt??????????????????????????????????ZLCVZelnoAVC"},
    {kDetectedMp4, "????ftypmp42????????????ZAEP"},
    {kDetectedMp4, "????ftypmp42????????????????ZAEP"},
    {kDetectedZr3, kZr3Signature},
    {kDetectedProfessionalMovie, "????ftypKTVC????????????iso2"},
};

/// The formats whose row in the first table has its twin in the second, where no earlier row of the
/// second can match the same bytes: those rows look for signatures that the first table tried
/// before, or for another brand where the format has its own.
constexpr std::pair<u32, u32> kFileTypeCheckOfFormat[] = {
    {kFormatZrw, kDetectedZrw},   {kFormatTiffRaw, kDetectedTiffRaw},
    {kFormatZr2, kDetectedZr2},   {kFormatJpeg, kDetectedJpeg},
    {kFormatTiff, kDetectedTiff}, {kFormatBitmap, kDetectedBitmap},
    {kFormatZr3, kDetectedZr3},
};

constexpr std::size_t ScanLength(std::span<const FileTypeSignatureRow> table) {
  std::size_t longest = 0;
  for (const FileTypeSignatureRow& row : table) longest = std::max(longest, row.signature.size());
  return longest;
}

// These are the byte counts that Detect reads. The 32 comes from the mp42 row with ifrm, the 56
// from the long qt row, so a longer pattern has to change the number here too.
static_assert(ScanLength(FileTypeSignatureTable) == 32 && ScanLength(FileTypeCheckTable) == 56);

// A head shorter than the signature never matches: substr cuts it to what is there, and ranges of
// unequal length are not equal. A '?' therefore still needs a byte to stand for.
bool HasSignature(std::string_view head, std::string_view signature) {
  return std::ranges::equal(signature, head.substr(0, signature.size()),
                            [](char wanted, char byte) { return wanted == '?' || wanted == byte; });
}

bool HasExtension(CuxStream_i& stream, std::u16string_view extension) {
  const auto file = TryQuery<CuxFileStream_i>(stream);
  u32 length = 0;
  // The first GetPath asks only for the length. A stream that is no file, or has no path to give,
  // simply does not match, and the length test keeps the subtraction below from wrapping.
  if (!file || Failed(file->GetPath(nullptr, &length)) || length < extension.size()) return false;
  std::u16string name(length, u'\0');
  Check(file->GetPath(name.data(), &length));
  // Folds ASCII capitals only, so that a name's tail ".AVI" equals ".avi".
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
  return std::ranges::equal(name.substr(name.size() - extension.size()), extension, {}, lower);
}

// The table is a template argument so that its longest signature can size the buffer at compile
// time.
template <const auto& kTable>
u32 Detect(CuxStream_i& stream) {
  std::array<char, ScanLength(kTable)> buffer;
  u64 count = 0;
  if (Failed(stream.Read(buffer.data(), buffer.size(), &count))) return kDetectionFailed;
  Ignore(stream.Seek(0, kSeekStart));
  // Limited to the bytes that were read, as the rest of the buffer is uninitialised.
  const std::string_view head(buffer.data(), count);

  // Stays 0 when no row matches, which keeps an unknown format apart from kDetectionFailed.
  u32 code = 0;
  // Looking up the file name can allocate or fail a Check; the boundary turns that into a Result,
  // reported as kDetectionFailed.
  const Result result = RuntimeBoundary([&] {
    // Rows are tried in order, so the file name is asked for only after the signatures above the
    // extension rows have failed.
    const auto* match = std::ranges::find_if(kTable, [&](const FileTypeSignatureRow& row) {
      return row.signature.empty() ? HasExtension(stream, row.extension)
                                   : HasSignature(head, row.signature);
    });
    if (match != std::end(kTable)) code = match->code;
  });
  return Failed(result) ? kDetectionFailed : code;
}

}  // namespace

u32 DetectFileFormat(CuxStream_i& stream) { return Detect<FileTypeSignatureTable>(stream); }

u32 DetectFileTypeCheck(CuxStream_i& stream) {
  Ignore(stream.SetPosition(0));
  return Detect<FileTypeCheckTable>(stream);
}

std::optional<u32> FileTypeCheckOf(u32 format_code) {
  const auto* row =
      std::ranges::find(kFileTypeCheckOfFormat, format_code, &std::pair<u32, u32>::first);
  // Mov, Mp4 and Avi have no pair, so for them the caller has to run DetectFileTypeCheck.
  if (row == std::end(kFileTypeCheckOfFormat)) return std::nullopt;
  return row->second;
}

}  // namespace cux
