/*
 * Turns the names of the video paths into enum values and back, takes the user's choice from the
 * command line or the environment, and settles "auto" for this machine. TakeVideoPath runs first:
 * it edits `args` and reports at most one problem. ResolveVideoPath then maps VIDEO_PATH_AUTO to a
 * concrete path by probing /dev/dri.
 */
#include "hosts/desktop/video_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

bool ParseVideoPath(std::string_view name, VideoPath& out) {
  if (name == "auto") {
    out = VIDEO_PATH_AUTO;
  } else if (name == "surface") {
    out = VIDEO_PATH_SURFACE;
  } else if (name == "texture") {
    out = VIDEO_PATH_TEXTURE;
  } else {
    return false;
  }
  return true;
}

// Every value other than surface or texture, VIDEO_PATH_AUTO included, is named "auto". Each name
// this returns parses back through ParseVideoPath.
const char* VideoPathName(VideoPath path) {
  switch (path) {
    case VIDEO_PATH_SURFACE:
      return "surface";
    case VIDEO_PATH_TEXTURE:
      return "texture";
    default:
      return "auto";
  }
}

VideoPath TakeVideoPath(std::vector<char*>& args, std::string& problem) {
  const char* named = std::getenv(VIDEO_PATH_VARIABLE);
  std::string from = VIDEO_PATH_VARIABLE;
  // The environment's value is only the fallback. Each switch found below overwrites `value` and
  // `from`, so the last switch given wins.
  std::string value = named != nullptr ? named : "";
  size_t prefix = std::strlen(VIDEO_PATH_SWITCH);
  int given = 0;
  // Starts at 1 to skip the program name. `i` advances only when nothing was erased, because an
  // erase moves the next argument into slot i. Example: {prog, --video-path, texture, x} erases
  // two at i=1, then checks x at i=1.
  for (size_t i = 1; i < args.size();) {
    std::string_view a = args[i];
    if (a == VIDEO_PATH_SWITCH) {
      ++given;
      from = VIDEO_PATH_SWITCH;
      // A trailing switch with no name is removed alone. `value` keeps the environment's or an
      // earlier switch's name.
      if (i + 1 >= args.size()) {
        problem = std::string(VIDEO_PATH_SWITCH) + " needs a name: auto, surface or texture";
        args.erase(args.begin() + long(i));
        continue;
      }
      value = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      continue;
    }
    // Matches "--video-path=NAME"; the size check makes sure a[prefix] exists. "--video-path="
    // alone leaves `value` empty, which yields AUTO below.
    if (a.size() > prefix && a.substr(0, prefix) == VIDEO_PATH_SWITCH && a[prefix] == '=') {
      ++given;
      from = VIDEO_PATH_SWITCH;
      value = std::string(a.substr(prefix + 1));
      args.erase(args.begin() + long(i));
      continue;
    }
    ++i;
  }
  VideoPath path = VIDEO_PATH_AUTO;
  // Given twice, neither is taken in silence.
  if (given > 1 && problem.empty()) {
    problem = std::string(VIDEO_PATH_SWITCH) + " is given " + std::to_string(given) + " times; give it once";
  }
  // Only the first problem is kept. An unknown name still answers VIDEO_PATH_AUTO alongside the
  // problem.
  if (!value.empty() && !ParseVideoPath(value, path) && problem.empty()) {
    problem = from + " names no video path: use auto, surface or texture";
  }
  return path;
}

VideoPath ResolveVideoPath(VideoPath path) {
  if (path != VIDEO_PATH_AUTO) return path;
  // A render node is what a GPU's driver offers programs; without one, SDL's
  // renderer would draw with software OpenGL.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) != 0) continue;
    // Opening the node read-write tests that this user may actually use it, not only that it
    // exists. If /dev/dri is missing, `ec` is set, the loop runs no times and the answer is
    // SURFACE.
    int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return VIDEO_PATH_TEXTURE;
    }
  }
  return VIDEO_PATH_SURFACE;
}
