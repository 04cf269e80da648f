// The texts of --help, --version and of a usage error.
#pragma once

#include <string>

// The complete --help text.
std::string HelpText();

// "zentrovar-cli (Zentrovar) " and the product version of the program's
// version record, e.g. "1.0.0.0", then the copyright and licence lines.
std::string VersionText();

// The short usage shown after a bad command line.
std::string UsageHint();
