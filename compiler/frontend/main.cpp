// The orvik program: the command line is taken with its leading blanks
// removed and its letters a to z in upper case, then compiled.
#include <string>

#include "frontend/assist.h"
#include "frontend/driver.h"
#include "frontend/reader.h"
#include "host/console.h"

int main(int argc, char** argv) {
  if (int status = RunAssistMode(argc, argv); status >= 0) return status;
  host::ConsoleInit();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  size_t first = commandLine.find_first_not_of(' ');
  commandLine = first == std::string::npos ? std::string() : commandLine.substr(first);
  commandLine = Upper(commandLine);
  int status = RunCompiler(commandLine);
  host::FreshLine();
  host::ConsoleEnd();
  return status;
}
