#pragma once

#include <cstdint>

// Every result code: name, value. docs/results.md says what each one means.
// clang-format off
#define CUX_RESULT_CODES(X) \
  /* Successes. All but the first tell that nothing was done. */ \
  X(ResultOk, 0x00000000) \
  X(ResultNotApplicable, 0x00100001) \
  X(ResultPathNoOptions, 0x00100B32) \
  X(ParseResultNotCreated, 0x00030081) \
  /* Failures of the runtime: objects, values, streams. */ \
  X(ResultFailed, 0x80100001) \
  X(ResultNotSupported, 0x80100005) \
  X(ResultUnexpectedException, 0x80100006) \
  X(ResultClassNotAvailable, 0x80100008) \
  X(ResultInitFailed, 0x8010000B) \
  X(ResultLookupTableInitFailed, 0x8010000C) \
  X(ResultWrongOpenState, 0x8010000D) \
  X(ResultNotInitialized, 0x8010000E) \
  X(ResultNoInterface, 0x8010000F) \
  X(ResultInvalidArgument, 0x80100010) \
  X(ResultNullArgument, 0x80100012) \
  X(ResultOutOfRange, 0x80100013) \
  X(ResultSizeOverflow, 0x80100014) \
  X(ResultOutOfMemory, 0x80100040) \
  X(ResultUnmapFailed, 0x80100041) \
  X(ResultFileOperationFailed, 0x80100060) \
  X(ResultOpenFailed, 0x80100063) \
  X(ResultCloseFailed, 0x80100064) \
  X(ResultSeekFailed, 0x80100065) \
  X(ResultTellFailed, 0x80100066) \
  X(ResultReadFailed, 0x80100067) \
  X(ResultWriteFailed, 0x80100068) \
  X(ResultAccessDenied, 0x80100069) \
  X(ResultLockTimeout, 0x801000E0) \
  X(ResultLockFailed, 0x801000E1) \
  /* Failures of the path language. */ \
  X(ResultPathBadNumber, 0x80100B01) \
  X(ResultPathUnclosedMacro, 0x80100B10) \
  X(ResultPathNoMacroTable, 0x80100B11) \
  X(ResultPathMacroNotFound, 0x80100B12) \
  X(ResultPathMacroTooDeep, 0x80100B13) \
  X(ResultPathMalformed, 0x80100B20) \
  X(ResultPathBadIndex, 0x80100B21) \
  X(ResultPathDuplicateIndex, 0x80100B22) \
  X(ResultPathBadName, 0x80100B24) \
  X(ResultPathNameNotFound, 0x80100B25) \
  X(ResultPathBadQuotedText, 0x80100B26) \
  X(ResultPathBadElement, 0x80100B27) \
  X(ResultPathBadAttribute, 0x80100B30) \
  X(ResultPathEmptyArgument, 0x80100B31) \
  X(ResultPathNoEntry, 0x80100B32) \
  /* Failures of the parsers. */ \
  X(ParseResultFailed, 0x80030001) \
  X(ParseResultNotAvailable, 0x80030002) \
  X(ParseResultNotImplemented, 0x80030005) \
  X(ParseResultNotOpened, 0x8003000A) \
  X(ParseResultNotBound, 0x8003000E) \
  X(ParseResultInvalidRequest, 0x80030010) \
  X(ParseResultNullArgument, 0x80030012) \
  X(ParseResultOutOfRange, 0x80030013) \
  X(ParseResultLengthBeyondData, 0x80030016) \
  X(ParseResultOutOfMemory, 0x80030040) \
  X(ParseResultUnsupportedLayout, 0x8003006C) \
  X(ParseResultUnsupportedContent, 0x8003006D) \
  X(ParseResultUnexpectedType, 0x80030080) \
  X(ParseResultNotFound, 0x80030081) \
  X(ParseResultBadFormat, 0x80030083) \
  X(ParseResultUnexpectedClass, 0x80030084) \
  X(ParseResultBadValueType, 0x80030085) \
  X(ParseResultTooLarge, 0x80030086) \
  X(ParseResultBadData, 0x80030087)
// clang-format on

namespace cux {

/// The outcome of an operation. Test it with Failed or Succeeded: not every success is ResultOk.
enum [[nodiscard]] Result : std::uint32_t{
#define CUX_ENUMERATOR(name, value) name = (value),
    CUX_RESULT_CODES(CUX_ENUMERATOR)
#undef CUX_ENUMERATOR
};

constexpr bool Failed(Result result) { return static_cast<std::int32_t>(result) < 0; }
constexpr bool Succeeded(Result result) { return !Failed(result); }

/// The name of a code, for messages.
constexpr const char* ResultName(Result result) {
  switch (result) {
#define CUX_CASE(name, value) \
  case name:                  \
    return #name;
    CUX_RESULT_CODES(CUX_CASE)
#undef CUX_CASE
  }
  return "unknown result";
}

}  // namespace cux
