/*
 * Describes the maker's 'uuid' boxes and the metadata and images within them. Small records are
 * plain tables of fields. Where the content is a list of boxes or belongs to TIFF, XMP or JPEG, a
 * function hands the rest of the box, or a measured part of it, to a nested parser or a hosted
 * node. These functions run on the cursor after the fixed rows, whose lengths and types they read
 * back.
 */
#include "zr3/boxes/zelno_metadata_parser.h"
#include "zr3/fields/field_cursor.h"
#include "zr3/hosted/hosted_nodes.h"
#include "zr3/layouts/box_layouts.h"

namespace cux::zr3 {
namespace {

using namespace Zr3Key;

// The 'uuid' boxes.

void AddMetadataBoxes(ZRXFieldCursor& cursor) {
  cursor.AddGroup<CuxZRXZelnoMetadataParser>(cursor.Rest(), cursor.Where());
}

void AddPreviews(ZRXFieldCursor& cursor) {
  // The previews are given the whole rest of the box; PreviewImagesEntryCount is not consulted
  // here.
  cursor.AddGroup<CuxZRXZelnoMetadataParser>(cursor.Rest(), cursor.Where(), Room::File);
}

void AddXmp(ZRXFieldCursor& cursor) {
  cursor.Add(Key::Xmp, std::make_unique<CuxZRXXmpNode>(cursor.Rest()));
}

void AddApplicationData(ZRXFieldCursor& cursor) { cursor.Add(Run(ApplicationData, cursor.Left())); }

constexpr FieldRow kPreviewImages[] = {U32(PreviewImagesEntryCount)};

// Metadata.

constexpr FieldRow kContentTypes[] = {U32(MainShootingMode), U32(ContentsDatatypeEntryCount)};
constexpr FieldRow kContentType[] = {U32(ContentDatatype), U32(ShootingStructure), U32(TrackID)};

constexpr FieldRow kBoxOffsets[] = {U32(NumTopLevelBox)};
// BoxOffset is a position in the file, and a record takes 20 bytes. Since nothing adjusts these
// positions, the root parser refuses to save a changed layout while a ZTBO box is present.
constexpr FieldRow kTopLevelBox[] = {U32(BoxType), U64(BoxOffset), U64(BoxSize)};

void AddTopLevelBoxes(ZRXFieldCursor& cursor) {
  cursor.AddRecords(TopLevelBox, kTopLevelBox, cursor.ReadBack(NumTopLevelBox));
}

// The functions in a layout take only the cursor, so the kind is a template argument and each kind
// gets a function of its own.
template <ZRXTiffKind kKind>
void AddTiff(ZRXFieldCursor& cursor) {
  cursor.Add(TiffData, std::make_unique<CuxZRXTiffNode>(cursor.Rest(), kKind));
}

constexpr FieldRow kCreatorVersion[] = {Text(CreatorVersion, 30)};
constexpr FieldRow kModel[] = {U32(ModelID)};
constexpr FieldRow kMark[] = {U32(Mark)};

constexpr FieldRow kFileChain[] = {U32(Key::Version), Array(U8(Key::UID), 16),
                                   Array(U8(Key::NextID), 16), Array(U8(Key::PreID), 16)};

// The reserved bytes complete a record of 48 bytes: 16 + 8 + 16 + 2 + 1 + 5.
constexpr FieldRow kClip[] = {Text(SceneNumber, 16), Text(TakeNumber, 8),   Text(ShotNumber, 16),
                              U16(ReelNumber),       U8(LensSqueezeFactor), Run(Reserved, 5)};

// The runs add up to 32 bytes. They are kept as raw bytes, also where a name suggests a number or
// a date.
constexpr FieldRow kMaterialId[] = {
    Run(UniversalLabel, 12),
    Run(Length, 1),
    Run(InstanceNumber, 3),
    Run(Time, 4),
    Run(Date, 3),
    Run(TimeZone, 1),
    Run(Company, 3),
    Run(ExtentionIdentifier, 5),
};

// Images.

void AddJpeg(ZRXFieldCursor& cursor, u32 key, u32 length_key) {
  // The length has to be laid out before the image, because it sets the end of the range that the
  // JPEG parser is opened on.
  const u32 length = cursor.ReadBack(length_key);
  // The JPEG parser would take the length 0 for the rest of the file.
  if (length == 0) return cursor.Add(Run(key, 0));
  // The node is added together with the key of its length field, which a plain run does not need.
  cursor.AddMeasured(key, std::make_unique<CuxZRXJpegNode>(cursor.Next(length)), length_key);
}

constexpr FieldRow kThumbnail[] = {U16(Width), U16(Height), U32(JpegDataLength), U16(ColorSpace),
                                   Run(Reserved, 2)};

void AddThumbnailImage(ZRXFieldCursor& cursor) { AddJpeg(cursor, JpegData, JpegDataLength); }

constexpr FieldRow kPreview[] = {U16(DataType), U16(Width), U16(Height), U16(ColorSpace),
                                 U32(DataLength)};

void AddPreviewImage(ZRXFieldCursor& cursor) {
  // Only type 1 is opened as a JPEG. Data of another type goes under the same key as a run of
  // DataLength bytes, so the key exists either way.
  constexpr u32 kJpegPreview = 1;
  if (cursor.ReadBack(DataType) == kJpegPreview) {
    AddJpeg(cursor, PreviewImageData, DataLength);
  } else {
    cursor.Add(Run(PreviewImageData, cursor.ReadBack(DataLength)));
  }
}

// ZMT1 to ZMT4 differ only in the directory that their TIFF data begins with; ZMTA begins with the
// same one as ZMT1.
constexpr BoxLayout kLayouts[] = {
    {ZelnoMetadata, {Prefix::Uuid, {}, AddMetadataBoxes}},
    {ZelnoExtendedMetadata, {Prefix::Uuid, {}, AddMetadataBoxes}},
    {XMP, {Prefix::Uuid, {}, AddXmp}},
    {ApplicationInfo, {Prefix::Uuid, {}, AddApplicationData}},
    {PreviewImages, {Prefix::UuidFullBox, kPreviewImages, AddPreviews}},
    {ZCTP, {Prefix::FullBox, kContentTypes, AddBoxes}},
    {ZCDT, {Prefix::FullBox, kContentType}},
    {ZTBO, {Prefix::None, kBoxOffsets, AddTopLevelBoxes}},
    {ZMT1, {Prefix::None, {}, AddTiff<ZRXTiffKind::Ifd0>}},
    {ZMT2, {Prefix::None, {}, AddTiff<ZRXTiffKind::Exif>}},
    {ZMT3, {Prefix::None, {}, AddTiff<ZRXTiffKind::MakerNote>}},
    {ZMT4, {Prefix::None, {}, AddTiff<ZRXTiffKind::Gps>}},
    {ZMTA, {Prefix::None, {}, AddTiff<ZRXTiffKind::Ifd0>}},
    {Key::ZLCV, {Prefix::None, kCreatorVersion}},
    {ZLMI, {Prefix::None, kModel}},
    {ZLOK, {Prefix::None, kMark}},
    {Key::ZLFB, {Prefix::None, kFileChain}},
    {ZLCM, {Prefix::None, kClip}},
    {ZLID, {Prefix::None, kMaterialId}},
    {THMB, {Prefix::FullBox, kThumbnail, AddThumbnailImage}},
    {PRVW, {Prefix::FullBox, kPreview, AddPreviewImage}},
};

}  // namespace

BoxLayouts MakerBoxLayouts() { return kLayouts; }

}  // namespace cux::zr3
