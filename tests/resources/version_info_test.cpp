// The version record built from the compiled version, and the about box's
// version line made from its product version.
#include <gtest/gtest.h>

#include <cstdio>

#include "resources/version_info.h"

namespace {

// These tests check how four version parts are packed into the fixed version record and turned
// back into a line of text. Each 32-bit field holds two parts, the first in the high 16 bits. The
// compiled record is compared with the project version, a second record is read word by word to
// fix its layout, and hand-filled records test the text line alone.
TEST(VersionRecordTest, CompiledRecordCarriesTheProjectVersion) {
  unsigned major = 0, minor = 0, patch = 0, tweak = 0;
  // sscanf returns the number of parts it read, so fewer than four stop the test here.
  ASSERT_EQ(std::sscanf(ZENTROVAR_TEST_PROJECT_VERSION, "%u.%u.%u.%u", &major, &minor, &patch, &tweak), 4);
  const VS_FIXEDFILEINFO info = CompiledVersionRecord();
  EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info.dwStrucVersion, 0x00010000u);
  EXPECT_EQ(info.dwFileVersionMS, (major << 16) | minor);
  EXPECT_EQ(info.dwFileVersionLS, (patch << 16) | tweak);
  EXPECT_EQ(info.dwProductVersionMS, (major << 16) | minor);
  EXPECT_EQ(info.dwProductVersionLS, (patch << 16) | tweak);
  EXPECT_EQ(info.dwFileFlags, 0u);
  EXPECT_EQ(info.dwFileType, 1u);  // an application
  EXPECT_EQ(info.dwFileDateMS, 0u);
  EXPECT_EQ(info.dwFileDateLS, 0u);
  EXPECT_EQ(FormatVersionLine(info), std::string("Ver.") + ZENTROVAR_TEST_PROJECT_VERSION);
}

TEST(VersionRecordTest, WordsAreInTheFixedOrder) {
  const VS_FIXEDFILEINFO info = MakeVersionRecord(2, 10, 0, 123);
  // Reading the record as plain 32-bit words checks field order as well as values: 2.10 gives
  // 0x0002000A and 0.123 gives 0x0000007B.
  const auto* words = reinterpret_cast<const std::uint32_t*>(&info);
  EXPECT_EQ(words[0], 0xFEEF04BDu);
  EXPECT_EQ(words[1], 0x00010000u);
  EXPECT_EQ(words[2], 0x0002000Au);  // file version, major and minor
  EXPECT_EQ(words[3], 0x0000007Bu);  // file version, patch and tweak
  EXPECT_EQ(words[4], 0x0002000Au);  // product version
  EXPECT_EQ(words[5], 0x0000007Bu);
}

struct LineCase {
  std::uint32_t productMS, productLS;
  const char* line;
};

TEST(VersionLineTest, FourUnsignedPartsOfTheProductVersion) {
  const LineCase cases[] = {
      {0x00010000u, 0x00000000u, "Ver.1.0.0.0"},
      {0x0002000Au, 0x0000007Bu, "Ver.2.10.0.123"},
      {0x00000000u, 0x00000000u, "Ver.0.0.0.0"},
      {0xFFFFFFFFu, 0xFFFFFFFFu, "Ver.65535.65535.65535.65535"},
      {0x00070008u, 0x0009000Au, "Ver.7.8.9.10"},
  };
  for (const LineCase& c : cases) {
    VS_FIXEDFILEINFO info{};
    info.dwProductVersionMS = c.productMS;
    info.dwProductVersionLS = c.productLS;
    // The file version is not the one shown.
    info.dwFileVersionMS = 0x00630063u;
    // 0x63 is 99, so a line built from the file version would read 99.99.99.99.
    info.dwFileVersionLS = 0x00630063u;
    EXPECT_EQ(FormatVersionLine(info), c.line);
  }
}

// A zeroed record has no signature either, yet it must still give a line.
TEST(VersionLineTest, RecordThatCouldNotBeReadShowsZeros) {
  EXPECT_EQ(FormatVersionLine(VS_FIXEDFILEINFO{}), "Ver.0.0.0.0");
}

}  // namespace
