// How the SDL host's window is drawn, and how the user or a test names it:
// "--video-path=NAME" (or "--video-path NAME") on the command line, else the
// environment variable VETRA_VIDEO_PATH; "auto" when neither is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum VideoPath {
  VIDEO_PATH_AUTO,     // the cheapest for the machine, chosen when the window opens
  VIDEO_PATH_SURFACE,  // the window's surface, converted and scaled on the CPU
  VIDEO_PATH_TEXTURE,  // a streaming texture drawn by SDL's renderer
};

inline constexpr char VIDEO_PATH_SWITCH[] = "--video-path";
inline constexpr char VIDEO_PATH_VARIABLE[] = "VETRA_VIDEO_PATH";

// "auto", "surface" or "texture"; false for any other name.
bool ParseVideoPath(std::string_view name, VideoPath& out);
const char* VideoPathName(VideoPath path);

// Takes the video path switch out of `args` (program name first) and answers
// the path it names, else VETRA_VIDEO_PATH's, else VIDEO_PATH_AUTO. An unknown
// name, the switch without one or the switch given twice sets `problem` to
// the line that says so.
VideoPath TakeVideoPath(std::vector<char*>& args, std::string& problem);

// With VIDEO_PATH_AUTO: a texture where a GPU's render node can be opened,
// else the window's surface (software OpenGL costs far more than it).
VideoPath ResolveVideoPath(VideoPath path);
