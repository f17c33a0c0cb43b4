// The viewer's command line.
#pragma once

#include <string>
#include <vector>

// 0 when any argument after the program name is one of the intro switches
// "/nointro", "nointro", "-i", "intro_off", "-intro" (compared whole, letter
// case ignored); else 1.
int IntroEnabled(int argc, char** argv);

// 1 when an argument is "--watch": the pack is read again whenever it
// changes (vetra-mag watch --open starts the reader so); else 0.
int WatchEnabled(int argc, char** argv);

// When an argument asks for "--help" or "--version", writes the usage or the
// version to standard output and answers 1; else 0.
int AnswerInformationSwitch(int argc, char** argv);

// The arguments after the program name that are none of the switches above
// and do not begin with "-", in their order: the magazine to read, when there
// is one. The viewer itself ignores them.
std::vector<std::string> MagazineArguments(int argc, char** argv);
