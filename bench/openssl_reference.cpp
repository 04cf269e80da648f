/*
 * Runs the openssl program through the shell, picks the signing time out of its text output and
 * prints it as a reference figure; a failed command or an unreadable result ends in one fallback
 * line.
 */
#include "bench/openssl_reference.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Its whole output, "" when it could not be run.
std::string Run(const char* command) {
  std::FILE* pipe = popen(command, "r");
  if (!pipe) return "";
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  // pclose waits for the command and gives its exit status; a nonzero one, such as the shell's 127
  // for a missing program, discards the text.
  return pclose(pipe) == 0 ? text : "";
}

}  // namespace

void PrintOpenSslReference() {
  std::printf("\n## Reference: OpenSSL's RSA-2048 private-key operation\n\n");
  const std::string version = Run("openssl version 2>/dev/null");
  const std::string speed =
      version.empty() ? "" : Run("openssl speed -seconds 2 rsa2048 2>/dev/null");
  // The result line: "rsa 2048 bits 0.000212s 0.000006s 4716.0 166666.7".
  const size_t at = speed.find("rsa 2048 bits ");
  double sign = 0;
  if (at == std::string::npos ||
      std::sscanf(speed.c_str() + at, "rsa 2048 bits %lfs", &sign) != 1 || sign <= 0) {
    std::printf("- openssl is not installed here, or gave no figure: no reference line\n");
    return;
  }
  std::string name = version;
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  // With 0.000212 s parsed, this prints 212.0 us a signature and 106.0 us for each exponentiation.
  std::printf(
      "- %s, `openssl speed -seconds 2 rsa2048`: %.1f us a signature; with the Chinese\n"
      "  remainder theorem that is two 1024-bit exponentiations (and a little more), about\n"
      "  %.1f us each, one at a time on one thread\n",
      name.c_str(), sign * 1e6, sign * 1e6 / 2);
}
