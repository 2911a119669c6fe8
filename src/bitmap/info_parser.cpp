/*
 * Describes the two kinds of image header as tables of fields, and holds the checks they share.
 * The layout passed to the constructor is what sets the two classes apart, so DecodeFields and
 * CheckFieldStep serve both and take the expected size from Layout().
 */
#include "bitmap/info_parser.h"

#include "cux/class_ids.h"
#include "paths/interfaces/parser_types.h"
#include "paths/model/selection.h"

namespace cux::bitmap {
namespace {

// Width and height take 16 unsigned bits here, against 32 signed ones in the info header: 4 + 4 *
// 2 = 12 bytes.
constexpr Field kCoreFields[] = {
    {Key::HeaderSize, 0, VariantType::Long}, {Key::Width, 4, VariantType::Short},
    {Key::Height, 6, VariantType::Short},    {Key::Planes, 8, VariantType::Short},
    {Key::BitCount, 10, VariantType::Short},
};

constexpr Field kInfoFields[] = {
    {Key::HeaderSize, 0, VariantType::Long},    {Key::Width, 4, VariantType::SLong},
    {Key::Height, 8, VariantType::SLong},  // Negative when the rows run top-down.
    {Key::Planes, 12, VariantType::Short},      {Key::BitCount, 14, VariantType::Short},
    {Key::Compression, 16, VariantType::Long},  {Key::SizeImage, 20, VariantType::Long},
    {Key::XPixPerMeter, 24, VariantType::Long}, {Key::YPixPerMeter, 28, VariantType::Long},
    {Key::ClrUsed, 32, VariantType::Long},      {Key::ClrImportant, 36, VariantType::Long},
};

constexpr HeaderLayout kCoreLayout = {
    .class_id = ClassId::BitmapInfoOS2Parser,
    .key = Key::BmpCoreHeader,
    .parser_type = kCoreHeaderParserType,
    .size = kCoreHeaderSize,
    .fields = kCoreFields,
};

constexpr HeaderLayout kInfoLayout = {
    .class_id = ClassId::BitmapInfoWindowsParser,
    .key = Key::BmpInfoHeader,
    .parser_type = kInfoHeaderParserType,
    .size = kInfoHeaderSize,
    .fields = kInfoFields,
};

}  // namespace

void CuxBitmapInfoParser::DecodeFields(ByteView /*following*/) {
  // A size of 40 in a core header fails here, as does a plane count of 0 or 2. The bytes behind
  // the header are ignored, since no child is decoded from them.
  Require(NumberOf(Key::HeaderSize) == Layout().size && NumberOf(Key::Planes) == 1,
          ParseResultBadFormat);
}

Result CuxBitmapInfoParser::CheckFieldStep(const PathStep& step) const {
  // A path that goes below a field fails as not found even if its index is wrong too; the file
  // header tests the index first.
  if (!step.IsLast()) return ParseResultNotFound;
  return NamesSoleElement(step) ? ResultOk : ParseResultOutOfRange;
}

CuxBitmapInfoOS2Parser::CuxBitmapInfoOS2Parser() : Extended(kCoreLayout) {}

CuxBitmapInfoWindowsParser::CuxBitmapInfoWindowsParser() : Extended(kInfoLayout) {}

}  // namespace cux::bitmap
