// dosvm as a debug target (--gdb PORT): the machine seen through the GDB
// remote protocol of gdb_server.h. While gdb is attached, a code hook stops
// the program before its first instruction, at gdb's breakpoints, after a
// single step and on gdb's interrupt; a fault and the program's end are told
// to gdb before the run ends. Programs started by SHELL run without it.
#pragma once

#include <string>

namespace dosvm {

class Machine;

// Listens on 127.0.0.1:port (0: a free port), tells the port on stderr
// ("dosvm: waiting for gdb on 127.0.0.1:PORT"), waits for one connection
// (until --timeout, when given) and attaches gdb to the machine; a second
// connection is refused. Answers "" or why no debugger could be attached.
std::string debuggerAttach(Machine& m, int port);

// The run is over (m.stop is set): gdb learns how it ended (the fault's
// signal first, so that it can look at the machine where it faulted; then
// the exit code, or the end by the signal) and closes the session.
void debuggerRunEnded(Machine& m);

// The signal gdb is told for a processor exception (vector 0..31), or for
// -1, a bad memory access found by the machine itself.
int faultSignal(int exception);

}  // namespace dosvm
