// Starting outside programs with an argument vector: no command interpreter
// stands between, so no file name can change what is run.
#pragma once
#include <string>
#include <vector>

namespace host {
// The program's path: first beside the compiler, then on PATH; "" when absent.
std::string FindProgram(const std::string& name);
// Runs the program and waits; its exit status, or -1 when it could not start.
// With output, what the program writes to its standard output and error is
// collected there instead of reaching the screen.
int RunProgram(const std::string& path, const std::vector<std::string>& args,
               std::string* output = nullptr);
}  // namespace host
