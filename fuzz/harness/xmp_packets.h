#pragma once

#include <random>
#include <string>
#include <vector>

namespace cux::fuzz {

/// Well-formed XML that is more or less XMP. The toolkit is not instrumented, so a fuzzer cannot
/// feel its way to the names and forms that it treats specially.
std::string RandomPacket(std::mt19937& random);

/// Whether a file has a random packet with those names. The toolkit may repair such a packet anew
/// each time that it parses it.
bool HasSpecialXmp(std::string_view file);

std::vector<std::string> XmpSeeds();

/// A file that holds the packet and little else.
std::string FileAround(std::string_view packet);

}  // namespace cux::fuzz
