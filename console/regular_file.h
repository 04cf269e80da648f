// Opening a file the program reads back (a resume file, a baseline): only a
// regular file. A FIFO blocks the open or the read until a writer comes, a
// device such as /dev/zero never ends, a directory is no text at all.
#pragma once

#include <string>

// The descriptor of path opened for reading, or -1 with *error set to
// errno's text or, for anything but a regular file, to a message of our
// own; errno is ENOENT when nothing has that name.
int OpenRegularFileForReading(const std::string& path, std::string* error);
