/*
 * Builds a reader, sets watch from the command line, and returns its run's exit status.
 */
#include "app/viewer.h"

#include "app/command_line.h"
#include "app/reader.h"

int RunViewer(int argc, char** argv) {
  CReader reader;
  reader.watch = WatchEnabled(argc, argv) != 0;
  return reader.Run(IntroEnabled(argc, argv));
}
