// The window's drawing path as the command line or the environment names it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/desktop/video_path.h"

namespace {

// Each case starts from a fresh environment and argument list. When both a switch and the variable
// are given, the switch decides, and TakeVideoPath removes the switch and its value from the
// arguments.
TEST(VideoPath, TheSwitchWinsOverTheVariableAndLeavesTheArguments) {
  struct Case {
    std::vector<std::string> args;  // after the program name
    const char* variable;           // null: not set
    VideoPath want;
    std::vector<std::string> left;
    // Whether TakeVideoPath reports a problem. In the last case the switch appears twice: the
    // later one is taken, the earlier one is still removed, and a problem is reported.
    bool problem;
  } cases[] = {
      {{"/nointro"}, nullptr, VIDEO_PATH_AUTO, {"/nointro"}, false},
      {{"/nointro"}, "texture", VIDEO_PATH_TEXTURE, {"/nointro"}, false},
      {{"--video-path=surface", "mag"}, "texture", VIDEO_PATH_SURFACE, {"mag"}, false},
      {{"--video-path", "texture", "/nointro"}, nullptr, VIDEO_PATH_TEXTURE, {"/nointro"}, false},
      {{"--video-path=auto"}, nullptr, VIDEO_PATH_AUTO, {}, false},
      {{"--video-path=opengl"}, nullptr, VIDEO_PATH_AUTO, {}, true},
      {{"mag"}, "gpu", VIDEO_PATH_AUTO, {"mag"}, true},
      {{"--video-path"}, nullptr, VIDEO_PATH_AUTO, {}, true},
      {{"--video-path=surface", "mag", "--video-path", "texture"}, nullptr, VIDEO_PATH_TEXTURE, {"mag"}, true},
  };
  for (const Case& c : cases) {
    // The trace names the first argument and the variable, with "-" when the variable is unset.
    SCOPED_TRACE((c.args.empty() ? std::string() : c.args[0]) + " / " + (c.variable ? c.variable : "-"));
    if (c.variable != nullptr) {
      setenv(VIDEO_PATH_VARIABLE, c.variable, 1);
    } else {
      unsetenv(VIDEO_PATH_VARIABLE);
    }
    // The arguments hold pointers into these strings, so `storage` must stay alive while `args` is
    // in use.
    std::vector<std::string> storage = c.args;
    // The first entry stands for the program name. The arguments left are compared from the second
    // entry on, so TakeVideoPath must keep the first one in front.
    std::vector<char*> args{const_cast<char*>("vetra")};
    for (std::string& a : storage) args.push_back(a.data());
    std::string problem;
    EXPECT_EQ(TakeVideoPath(args, problem), c.want);
    EXPECT_EQ(!problem.empty(), c.problem) << problem;
    std::vector<std::string> left(args.begin() + 1, args.end());
    EXPECT_EQ(left, c.left);
  }
  // With the variable cleared, AUTO must resolve to a definite path, and an explicit path is
  // returned unchanged.
  unsetenv(VIDEO_PATH_VARIABLE);
  EXPECT_NE(ResolveVideoPath(VIDEO_PATH_AUTO), VIDEO_PATH_AUTO);
  EXPECT_EQ(ResolveVideoPath(VIDEO_PATH_SURFACE), VIDEO_PATH_SURFACE);
}

}  // namespace
