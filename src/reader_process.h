// The reader's process on a machine: the magazine named on the command line
// found on the host, then the viewer run on it.
#pragma once

class Machine;

// Runs the reader on `machine` and answers its exit status. "--help" and
// "--version" are answered here, whatever else is given. With a magazine
// argument, the machine's current directory becomes the magazine's folder
// first; a magazine that cannot be found, or more than one, ends the run
// with one line on standard error and status 1 before the viewer starts.
int RunReader(Machine& machine, int argc, char** argv);
