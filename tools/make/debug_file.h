// The compiler's debug file (orvik -g) names the lines of the joined source;
// the copy beside the executable names each line in its own file.
#pragma once
#include <functional>
#include <string>

// Where line n (from 1) of the joined source came from: false when no file
// holds it.
using LineOrigin = std::function<bool(int joined, std::string& file, int& line)>;

// Copies the debug file from to the file to, with the file and line fields
// of every "line" record rewritten by origin; every other record is copied
// as it stands. False, with the reason, when a file cannot be read or
// written or the debug file is not one.
bool MapDebugFile(const std::string& from, const std::string& to, const LineOrigin& origin,
                  std::string& reason);
