// Where a magazine lies on the host: a folder that holds the pack (and
// perhaps its data/ folder), or a pack file under any name, its data/ folder
// beside it. The viewer opens the pack and data/ in its current directory;
// this points that directory, and the pack's name, at the magazine.
#pragma once

#include <string>

#include "machine/dos_files.h"

// Makes the folder of the magazine at `path` the current directory of
// `files` (a relative path starts from that directory, the host's unless
// set); for a pack file, lets the pack's name stand for it. Answers "" when
// done, else one line without its end: the path as given and what was
// looked for, or why it could not be read. Only the folder and the pack are
// taken from `path`: the names the program opens stay beneath that folder.
std::string ResolveMagazine(DosFiles& files, const std::string& path);
