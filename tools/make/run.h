// Starting the kit's programs with an argument vector (no command
// interpreter), optionally in another directory and with the output taken.
#pragma once
#include <string>
#include <vector>

// The program beside make's own executable, else in the application
// directory, else on PATH.
std::string FindTool(const std::string& appDir, const std::string& name);

// Runs path with args; cwd "" keeps the directory; output "" keeps stdout
// and stderr, otherwise both go to that file. Gives the exit status, or -1
// when the program could not be started.
int Run(const std::string& path, const std::vector<std::string>& args, const std::string& cwd,
        const std::vector<std::string>& env, const std::string& output);
