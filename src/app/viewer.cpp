#include "app/viewer.h"

#include "app/command_line.h"
#include "app/reader.h"

int RunViewer(int argc, char** argv) {
  if (AnswerInformationSwitch(argc, argv)) return 0;
  CReader reader;
  return reader.Run(IntroEnabled(argc, argv));
}
