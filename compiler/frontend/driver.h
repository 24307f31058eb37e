// One whole run of the compiler on a command line (already in upper case):
// banner, options or prompts, the passes, and the outside programs. Gives the
// exit status. Every run starts from fresh state, so runs can follow each
// other in one process.
#pragma once
#include <string>

int RunCompiler(const std::string& commandLine);
