/*
 * Packs a four-part version into the fixed record, two 16-bit parts to a word, and unpacks the
 * product version into a text line.
 */
#include "resources/version_info.h"

#include <cstdio>

#include "version_record.h"

VS_FIXEDFILEINFO MakeVersionRecord(unsigned major, unsigned minor, unsigned patch, unsigned tweak) {
  const std::uint32_t most = (std::uint32_t{major & 0xFFFFu} << 16) | (minor & 0xFFFFu);
  const std::uint32_t least = (std::uint32_t{patch & 0xFFFFu} << 16) | (tweak & 0xFFFFu);
  VS_FIXEDFILEINFO info{};
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = VS_FFI_STRUCVERSION;
  info.dwFileVersionMS = most;
  info.dwFileVersionLS = least;
  info.dwProductVersionMS = most;
  info.dwProductVersionLS = least;
  info.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  info.dwFileType = VFT_APP;  // flags, system, subtype and date stay 0
  return info;
}

VS_FIXEDFILEINFO CompiledVersionRecord() {
#if ZENTROVAR_HAS_VERSION
  return MakeVersionRecord(ZENTROVAR_VERSION_MAJOR, ZENTROVAR_VERSION_MINOR, ZENTROVAR_VERSION_PATCH,
                           ZENTROVAR_VERSION_TWEAK);
#else
  // Here even the signature is 0, and the line reads "Ver.0.0.0.0".
  return VS_FIXEDFILEINFO{};
#endif
}

std::string FormatVersionLine(const VS_FIXEDFILEINFO& info) {
  // The longest line, four parts of 65535, takes 27 characters and the terminator.
  char line[64];
  std::snprintf(line, sizeof line, "Ver.%u.%u.%u.%u", unsigned(info.dwProductVersionMS >> 16),
                unsigned(info.dwProductVersionMS & 0xFFFFu), unsigned(info.dwProductVersionLS >> 16),
                unsigned(info.dwProductVersionLS & 0xFFFFu));
  return line;
}
