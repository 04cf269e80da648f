// The messages about a named file, one form for every option that names one
// (--output, --append, --report, --plot, --compare ...): the name as the
// user gave it, made safe for a terminal and shortened, then what happened
// and the system's reason.
#pragma once

#include <cstddef>
#include <string>

// The longest file name a message shows whole; a longer one keeps its
// beginning and its end (where the file's own name is) around "…".
inline constexpr std::size_t SHOWN_PATH_BYTES = 160;

// path as a message shows it: control and bidirectional characters escaped,
// at most about SHOWN_PATH_BYTES bytes.
std::string ShownPath(const std::string& path);

// "PATH: ファイルを開けませんでした。 (REASON)", REASON strerror(error).
std::string FileOpenFailedMessage(const std::string& path, int error);

// "PATH: 書き込みに失敗しました (REASON)"; "標準出力" for an empty path.
std::string WriteFailedMessage(const std::string& path, int error);
