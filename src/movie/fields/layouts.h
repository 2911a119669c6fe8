#pragma once

#include <limits>

#include "movie/fields/field_parser.h"

// The user-data boxes that consist of fields.

namespace cux::movie {

template <u32 kTextKey>
inline constexpr BoxField kTextBoxFields[] = {
    {Key::Version, FieldKind::Byte},
    {Key::Flags, FieldKind::Flags},
    {Key::Language, FieldKind::Language},
    {kTextKey, FieldKind::FinalText},
};

/// Version, flags and language.
inline constexpr u64 kTextBoxHeaderSize = 6;

/// Readers take the length of the text, with its NUL, for a signed 16-bit number.
template <u32 kTextKey>
inline constexpr BoxLayout kTextBox = {
    .fields = kTextBoxFields<kTextKey>,
    .min_size = kTextBoxHeaderSize,
    .max_size = kTextBoxHeaderSize + std::numeric_limits<i16>::max()};

/// The three coordinates are signed 16.16 numbers, whose bits are handed out as they are.
inline constexpr BoxField kLocationFields[] = {
    {Key::Version, FieldKind::Byte},
    {Key::Flags, FieldKind::Flags},
    {Key::Language, FieldKind::Language},
    {Key::Name, FieldKind::Text},
    {Key::Role, FieldKind::Byte},
    {Key::Longitude, FieldKind::Long},
    {Key::Latitude, FieldKind::Long},
    {Key::Altitude, FieldKind::Long},
    {Key::AstronomicalBody, FieldKind::Text},
    {Key::AdditionalNotes, FieldKind::Text},
};
inline constexpr BoxLayout kLocationBox = {.fields = kLocationFields};

inline constexpr BoxField kRatingFields[] = {
    {Key::Version, FieldKind::Byte},
    {Key::Flags, FieldKind::Flags},
    {0, FieldKind::Reserved},
    {Key::StarRating, FieldKind::Byte},
};
inline constexpr BoxLayout kRatingBox = {.fields = kRatingFields, .min_size = 8, .max_size = 8};

/// Links the parts of a recording that spans several files.
inline constexpr BoxField kRecordingChainFields[] = {
    {Key::Version, FieldKind::Long},
    {Key::UID, FieldKind::Identifier},
    {Key::NextID, FieldKind::Identifier},
    {Key::PreID, FieldKind::Identifier},
};
inline constexpr BoxLayout kRecordingChainBox = {
    .fields = kRecordingChainFields, .max_size = 52, .is_makers = true};

inline constexpr BoxField kLogGammaFields[] = {
    {Key::LogGammaFlag, FieldKind::Long},
    {Key::GammaSetting, FieldKind::Long},
};
inline constexpr BoxLayout kLogGammaBox = {
    .fields = kLogGammaFields, .max_size = 8, .is_makers = true, .takes_only_longs = true};

using CuxAtomManuBlockParser = LaidOutParser<kTextBox<Key::Manufacture>>;
using CuxAtomModlBlockParser = LaidOutParser<kTextBox<Key::ModelName>>;
using CuxAtomCprtBlockParser = LaidOutParser<kTextBox<Key::Copyright>>;
using CuxAtomAuthBlockParser = LaidOutParser<kTextBox<Key::Author>>;
using CuxAtomLociBlockParser = LaidOutParser<kLocationBox>;
using CuxAtomUratBlockParser = LaidOutParser<kRatingBox>;
using CuxAtomZLFBBlockParser = LaidOutParser<kRecordingChainBox>;
using CuxAtomZLLGBlockParser = LaidOutParser<kLogGammaBox>;

}  // namespace cux::movie
