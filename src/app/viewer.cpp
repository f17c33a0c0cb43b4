#include "app/viewer.h"

int RunViewer(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
