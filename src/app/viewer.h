// The viewer's entry: the program's main(argc, argv) with its start-up and
// shutdown order, run on whatever machine is powered on.
#pragma once

int RunViewer(int argc, char** argv);
