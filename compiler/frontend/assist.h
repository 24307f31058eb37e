// The compiler's modes for editors (-check, -words, -outline): see assist.cpp.
#pragma once

// The exit status of the mode that argv[1] names; -1 when it names none.
int RunAssistMode(int argc, char** argv);
