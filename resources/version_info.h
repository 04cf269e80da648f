// The program's fixed version record, built from the version the program was
// compiled with, and the version line that the about box shows.
#pragma once

#include <cstdint>
#include <string>

// Thirteen 32-bit words in the order of the classic fixed version record.
// Each version is two words: the most significant holds major << 16 | minor,
// the least significant patch << 16 | tweak.
struct VS_FIXEDFILEINFO {
  std::uint32_t dwSignature;
  std::uint32_t dwStrucVersion;
  std::uint32_t dwFileVersionMS;
  std::uint32_t dwFileVersionLS;
  std::uint32_t dwProductVersionMS;
  std::uint32_t dwProductVersionLS;
  std::uint32_t dwFileFlagsMask;
  std::uint32_t dwFileFlags;
  std::uint32_t dwFileOS;
  std::uint32_t dwFileType;
  std::uint32_t dwFileSubtype;
  std::uint32_t dwFileDateMS;
  std::uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the record is thirteen packed words");

constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BDu;
constexpr std::uint32_t VS_FFI_STRUCVERSION = 0x00010000u;
constexpr std::uint32_t VS_FFI_FILEFLAGSMASK = 0x0000003Fu;
constexpr std::uint32_t VFT_APP = 0x00000001u;

// The record for a program of that version (each part 0 to 65535).
VS_FIXEDFILEINFO MakeVersionRecord(unsigned major, unsigned minor, unsigned patch, unsigned tweak);

// The record of this program: its compiled version, or all zeros when it
// was built without one.
VS_FIXEDFILEINFO CompiledVersionRecord();

// "Ver.%u.%u.%u.%u" of the product version's four parts, most significant first.
std::string FormatVersionLine(const VS_FIXEDFILEINFO& info);
