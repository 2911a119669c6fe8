#pragma once

#include <gtest/gtest.h>

#include "support/client.h"
#include "support/movie_builder.h"

namespace cux::test {

inline Blob Mov(std::string_view boxes) { return BuildMovie(MovieBrand::Mov, boxes); }
inline Blob Mp4(std::string_view boxes) { return BuildMovie(MovieBrand::Mp4, boxes); }

/// Saves over the source, which must then hold `expected`, as a copy saved before that must.
inline void ExpectSavedAs(const Document& file, const Blob& expected) {
  EXPECT_EQ(file.SavedCopy(), expected);
  EXPECT_EQ(file.Save(), ResultOk);
  EXPECT_EQ(file.Content(), expected);
  EXPECT_EQ(file.Flags(), "");
}

}  // namespace cux::test
