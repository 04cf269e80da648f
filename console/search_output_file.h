// The search's output file as the console front ends open it (the command
// line, a cluster's rank 0): locked for the whole run, so that a second run
// on a file in use is refused at once instead of mixing its lines in.
#pragma once

#include <string>

#include "output/line_file.h"

// Opens path into file, appended to or emptied. True when it is open;
// *warning then says when its file system takes no lock ("" otherwise).
// False with *message (the open's failure, or that another run writes the
// file) when it is not; the file is then untouched.
bool OpenSearchOutputFile(const std::string& path, bool append, CLineFile* file,
                          std::string* message, std::string* warning);

// Before a --resume file is opened for writing: "" when path is a regular
// file or names nothing yet; else what the resume's own read says of it (a
// FIFO, a device, a folder), which is refused as that read would refuse it.
std::string ResumeFileKindMessage(const std::string& path);
