#include "app/viewer.h"

#include "app/command_line.h"
#include "app/reader.h"

int RunViewer(int argc, char** argv) {
  CReader reader;
  return reader.Run(IntroEnabled(argc, argv));
}
