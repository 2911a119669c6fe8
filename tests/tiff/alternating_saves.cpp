/*
 * Saves one document over and over with texts of changing size, and checks after each save that
 * space is reused and old text is gone.
 */
#include "tiff/alternating_saves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace cux::test {

std::string TextOfSave(int n) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", n);
  // Without the two digits, "text 1" would be found in "text 10" and look like a leftover.
  return "text " + std::string(number) + (n % 2 == 0 ? std::string(60, '-') : "");
}

void SaveAlternatingTexts(const Document& file, const std::string& path,
                          const std::function<void(const Blob& saved)>& each) {
  std::size_t largest_early = 0;
  for (int n = 0; n < 20; ++n) {
    SCOPED_TRACE("save " + std::to_string(n));
    ASSERT_EQ(file.Set(path, Text(TextOfSave(n))), ResultOk);
    ASSERT_EQ(file.Save(), ResultOk);
    const Blob content = file.Content();
    // Two long and two short saves set the limit for the other 16.
    if (n < 4) largest_early = std::max(largest_early, content.size());
    EXPECT_LE(content.size(), largest_early);
    for (int earlier = 0; earlier < n; ++earlier) {
      EXPECT_EQ(content.find(TextOfSave(earlier)), Blob::npos) << earlier;
    }
    EXPECT_EQ(Document(content).Get(path), "Text " + TextOfSave(n));
    if (each) each(content);
  }
}

}  // namespace cux::test
