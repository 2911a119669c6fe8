/*
 * Describes the maker's sample entries and codec headers as tables of fields. A layout has fixed
 * rows and, where the content varies, a function that adds what follows them. Such a function
 * reads counts, types and flags back from fields already laid out, so a field has to stand before
 * the step that depends on it. The table at the end ties each box to its prefix, rows and
 * function.
 */
#include "zr3/fields/field_cursor.h"
#include "zr3/fields/record_list.h"
#include "zr3/layouts/box_layouts.h"

namespace cux::zr3 {
namespace {

using namespace Zr3Key;

// Sample entries.

constexpr FieldRow kRawEntry[] = {
    Run(Reserved, 6),     U16(DataReferenceIndex),
    Run(PreDefined, 2),   Run(Reserved, 2),
    Run(PreDefined, 12),  U16(Width),
    U16(Height),          U32(Horizresolution),
    U32(Vertresolution),  Run(Reserved, 4),
    U16(FrameCount),      EditableText(Compressorname, 32),
    U16(Depth),           Run(PreDefined, 2),
    U16(CompressionType), U16(DisplayInfoExistance),
};

constexpr FieldRow kTimedMetadataEntry[] = {Run(Reserved, 6), U16(DataReferenceIndex),
                                            U32(NumMetadataID)};
constexpr FieldRow kMetadataId[] = {U32(MetadataID), U32(MetadataSize)};

// The count comes from the fixed rows: a NumMetadataID of 3 adds three records of 8 bytes, 24 in
// all.
void AddMetadataIds(ZRXFieldCursor& cursor) {
  cursor.AddRecords(Metadata, kMetadataId, cursor.ReadBack(NumMetadataID));
}

constexpr FieldRow kJpegHeader[] = {U16(Revision), Run(Reserved, 2)};

// The header of compressed raw data, innermost record first.

constexpr FieldRow kUserInfoHead[] = {U32(UserInfoLength)};
// A record of a single byte, so the payload length is also its number of records.
constexpr FieldRow kPayloadByte[] = {U8(UserDataPayloadByte)};

void AddUserPayload(ZRXFieldCursor& cursor) {
  constexpr u64 kAlignment = 4;
  cursor.AddRecords(Payload, kPayloadByte, cursor.ReadBack(UserInfoLength));
  // Pads to a multiple of 4. With 9 bytes used the excess is 1, and 3 bytes of padding lead to 12;
  // with 8 used no padding field is added.
  const u64 excess = cursor.Used() % kAlignment;
  if (excess != 0) cursor.Add(Run(Padding, kAlignment - excess));
}

constexpr Layout kUserInfo = {Prefix::None, kUserInfoHead, AddUserPayload};

constexpr FieldRow kBufferModel[] = {
    U32(BitRateValueMinus1), U32(BitRateScale),   U32(BuffersizeValueMinus1),
    U32(BuffersizeScale),    U32(NumUnitsInTick), U32(TimeScale),
};
constexpr FieldRow kBitDepthTransformation[] = {U8(BitDepthBeforeTransformation), Run(Reserved, 3)};

// A row gives a key, its first bit and the bit after its last. The rows join without a gap and end
// at 32, so together they fill four bytes.
constexpr ZRXBitField kExtensionBits[] = {{BufferModelInfoFlag, 0, 1},
                                          {BitDepthTransformationInfoFlag, 1, 2},
                                          {Reserved, 2, 31},
                                          {UserInfoFlag, 31, 32}};
constexpr FieldRow kExtensionHead[] = {U32(MainExtensionHeaderDataLength), Bits(kExtensionBits)};

void AddExtensionRecords(ZRXFieldCursor& cursor) {
  // A flag of one bit is also the number of its records.
  cursor.AddRecords(BufferModelInfo, kBufferModel, cursor.ReadBack(BufferModelInfoFlag));
  cursor.AddRecords(BitDepthTransformationInfo, kBitDepthTransformation,
                    cursor.ReadBack(BitDepthTransformationInfoFlag));
  // This record has no fixed size, so it is given all the bytes left and has to come after the two
  // fixed ones.
  if (cursor.ReadBack(UserInfoFlag) != 0) cursor.AddRecord(UserInfo, kUserInfo, cursor.Left());
}

constexpr Layout kMainExtension = {Prefix::None, kExtensionHead, AddExtensionRecords};

constexpr ZRXBitField kBayerBits[] = {{PlaneNum, 0, 4}, {BayerType, 4, 8}};
constexpr ZRXBitField kTransformBits[] = {{CtMode, 0, 4}, {DwtLevel, 4, 8}};
constexpr ZRXBitField kTileBits[] = {{TileHOverlap, 0, 1}, {TileVOverlap, 1, 2}, {Reserved, 2, 8}};
constexpr ZRXBitField kMainBits[] = {{MainExtensionFlag, 0, 1}, {Reserved, 1, 32}};

// AddPlanes depends on two values inside the bit groups: PlaneNum from kBayerBits and
// MainExtensionFlag from kMainBits. Up to the planes the rows take 36 bytes.
constexpr FieldRow kCompressedHeader[] = {
    U16(MarkerCodeMainHeader),
    U16(MainHeaderLength),
    U16(Revision),
    Run(Reserved, 2),
    U32(FrameWidth),
    U32(FrameHeight),
    U32(TileWidth),
    U32(TileHeight),
    U8(BitDepth),
    Bits(kBayerBits),
    Bits(kTransformBits),
    Bits(kTileBits),
    U32(SubHeaderPartLength),
    Bits(kMainBits),
};
constexpr FieldRow kPlane[] = {U8(SampleWidth), U8(SampleHeight), Run(Reserved, 2)};

void AddPlanes(ZRXFieldCursor& cursor) {
  // PlaneNum has four bits, so at most 15 records of 4 bytes follow, which is 60 bytes.
  cursor.AddRecords(Plane, kPlane, cursor.ReadBack(PlaneNum));
  if (cursor.ReadBack(MainExtensionFlag) != 0) {
    // The extension starts where the planes end and may use the rest of the box, so it cannot be
    // added before them.
    cursor.AddRecord(MainExtension, kMainExtension, cursor.Left());
  }
}

// The header of uncompressed raw data.

constexpr ZRXBitField kPlaneBits[] = {{PlaneNum, 0, 4}, {Reserved, 4, 8}};
constexpr ZRXBitField kUncompressedBits[] = {{MainUcExtensionFlag, 0, 1}, {Reserved, 1, 8}};

constexpr FieldRow kUncompressedHeader[] = {
    U16(Revision), Run(Reserved, 2), U32(FrameWidth),        U32(FrameHeight),
    U8(BitDepth),  Bits(kPlaneBits), U8(StuffingDataLength), Bits(kUncompressedBits),
};

// Unlike the extension of the compressed header, this one is kept as a single run of bytes up to
// the end of the box. PlaneNum adds no records here either.
void AddUncompressedExtension(ZRXFieldCursor& cursor) {
  if (cursor.ReadBack(MainUcExtensionFlag) != 0) {
    cursor.Add(Run(MainUcExtensionHeader, cursor.Left()));
  }
}

// The 'ZPI1' header.

constexpr ZRXBitField kZpiTypeBits[] = {
    {CompType, 0, 4}, {ZPISubHeaderFlag, 4, 5}, {Reserved, 5, 8}};
constexpr ZRXBitField kZpiMainBits[] = {{ZPIMainExtensionFlag, 0, 1}, {Reserved, 1, 16}};
constexpr ZRXBitField kAuxBits[] = {{AuxType, 0, 8}, {Reserved, 8, 32}};
constexpr ZRXBitField kQuantizationBits[] = {{QuantizationType, 0, 4}, {Reserved, 4, 32}};

constexpr FieldRow kZpiHeader[] = {U16(Revision), U8(DataType), Bits(kZpiTypeBits),
                                   U16(ZPISubHeaderPartLength), Bits(kZpiMainBits)};

// DataType selects which four-byte group follows the 8 bytes of fixed rows. For a type other than
// 0 and 1 neither is added, so an extension then starts at byte 8 instead of 12.
void AddZpiDetails(ZRXFieldCursor& cursor) {
  constexpr u32 kAuxiliaryData = 0;
  constexpr u32 kQuantizedData = 1;
  const u32 type = cursor.ReadBack(DataType);
  if (type == kAuxiliaryData) cursor.Add(Bits(kAuxBits));
  if (type == kQuantizedData) cursor.Add(Bits(kQuantizationBits));
  if (cursor.ReadBack(ZPIMainExtensionFlag) != 0) {
    cursor.Add(Run(ZPIMainExtensionHeader, cursor.Left()));
  }
}

// The areas of the sensor.

constexpr FieldRow kAreas[] = {U16(ZrwWidth),  U16(ZrwHeight),        U16(ImageAreaNum),
                               U16(ObAreaNum), U16(AvailableAreaNum), Run(Reserved, 2)};
constexpr FieldRow kImageArea[] = {U16(ImageAreaX0), U16(ImageAreaY0), U16(ImageAreaX1),
                                   U16(ImageAreaY1)};
constexpr FieldRow kObArea[] = {U16(ObAreaX0), U16(ObAreaY0), U16(ObAreaX1), U16(ObAreaY1)};
constexpr FieldRow kAvailableArea[] = {U16(AvailableAreaX0), U16(AvailableAreaY0),
                                       U16(AvailableAreaX1), U16(AvailableAreaY1)};

// The three counts stand together in the fixed rows, and the records follow in this same order
// with nothing between them. Another order would put coordinates under the wrong keys. With counts
// of 1, 2 and 1, the image area starts 12 bytes after the prefix, the next two at 20 and 28, and
// the available area at 36.
void AddAreas(ZRXFieldCursor& cursor) {
  cursor.AddRecords(ImageArea, kImageArea, cursor.ReadBack(ImageAreaNum));
  cursor.AddRecords(ObArea, kObArea, cursor.ReadBack(ObAreaNum));
  cursor.AddRecords(AvailableArea, kAvailableArea, cursor.ReadBack(AvailableAreaNum));
}

// A layout without a function, as for JPEG, ends with its fixed rows. ZDI1 has no rows of its own,
// so AddBoxes starts right after the prefix.
constexpr BoxLayout kLayouts[] = {
    {ZRAW, {Prefix::None, kRawEntry, AddBoxes}},
    {ZTMD, {Prefix::None, kTimedMetadataEntry, AddMetadataIds}},
    {JPEG, {Prefix::None, kJpegHeader}},
    {ZMP1, {Prefix::None, kCompressedHeader, AddPlanes}},
    {UMP1, {Prefix::None, kUncompressedHeader, AddUncompressedExtension}},
    {ZPI1, {Prefix::None, kZpiHeader, AddZpiDetails}},
    {ZDI1, {Prefix::FullBox, {}, AddBoxes}},
    {IAD1, {Prefix::FullBox, kAreas, AddAreas}},
};

}  // namespace

// The result is a view of the static table and stays valid for the whole run of the program.
BoxLayouts CodecBoxLayouts() { return kLayouts; }

}  // namespace cux::zr3
