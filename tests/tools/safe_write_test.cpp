// The tools' one write, against what a hostile folder or a careless user
// puts where it writes: each case leaves the old files byte for byte (or
// writes exactly the file it should) and no temporary file behind, whether
// the temporary file is unnamed or named.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "files/safe_read.h"
#include "files/safe_write.h"
#include "files/shown.h"
#include "lib/tool_error.h"
#include "support/headless.h"
#include "support/run_command.h"
#include "support/sample_bytes.h"

namespace fs = std::filesystem;

// For the parameter's name in gtest's messages (beside the enum, for lookup).
void PrintTo(WriteTemporary t, std::ostream* out) { *out << (t == WriteTemporary::NAMED ? "named" : "unnamed first"); }

namespace {

constexpr const char* TARGET = "out.dat";
constexpr const char* PRECIOUS = "precious.txt";
constexpr rlim_t FILE_SIZE_LIMIT = 64 * 1024;  // a quarter of what is written

// What one name in the folder is: its type and mode, and its bytes or where it links.
struct Entry {
  unsigned mode;
  std::string content;
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const fs::path& dir) {
  Snapshot snapshot;
  for (const auto& item : fs::directory_iterator(dir)) {
    struct stat st {};
    EXPECT_EQ(::lstat(item.path().c_str(), &st), 0);
    Entry e{unsigned(st.st_mode), {}};
    if (S_ISREG(st.st_mode)) e.content = Slurp(item.path());
    if (S_ISLNK(st.st_mode)) e.content = fs::read_symlink(item.path()).string();
    snapshot[item.path().filename().string()] = e;
  }
  return snapshot;
}

std::string Describe(const Snapshot& s) {
  std::string text;
  for (const auto& [name, e] : s) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", e.mode);
    text += name + " " + mode + " (" + std::to_string(e.content.size()) + " bytes)\n";
  }
  return text;
}

enum class How {
  IN_PROCESS,       // WriteFileBytes here
  PAST_SIZE_LIMIT,  // in a child whose file size limit cuts the write midway
  KILLED,           // in a child ended by the kernel midway through the write
};

struct HostileCase {
  const char* name;
  // Plants what the case is about in the folder; false when this machine
  // does not allow it (device nodes need privileges).
  std::function<bool(const fs::path& dir)> plant;
  How how;
  const char* written;  // the file that gets the new bytes, or nullptr when the write is refused
  const char* message;  // in the refusal
};

const HostileCase CASES[] = {
    {"NothingThere", [](const fs::path&) { return true; }, How::IN_PROCESS, TARGET, nullptr},
    {"LinkAtTheOldFixedTemporaryName",
     [](const fs::path& dir) { return ::symlink(PRECIOUS, (dir / "out.dat.part").c_str()) == 0; },
     How::IN_PROCESS, TARGET, nullptr},
    {"LinkToARegularFile", [](const fs::path& dir) { return ::symlink(PRECIOUS, (dir / TARGET).c_str()) == 0; },
     How::IN_PROCESS, PRECIOUS, nullptr},
    {"DanglingLink", [](const fs::path& dir) { return ::symlink("nowhere", (dir / TARGET).c_str()) == 0; },
     How::IN_PROCESS, nullptr, "a link to nothing"},
    {"DeviceNode",
     [](const fs::path& dir) { return ::mknod((dir / TARGET).c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; },
     How::IN_PROCESS, nullptr, "a character device"},
    {"Fifo", [](const fs::path& dir) { return ::mkfifo((dir / TARGET).c_str(), 0644) == 0; }, How::IN_PROCESS,
     nullptr, "a FIFO"},
    {"Folder", [](const fs::path& dir) { return fs::create_directory(dir / TARGET); }, How::IN_PROCESS, nullptr,
     "a folder"},
    {"PastTheFileSizeLimit",
     [](const fs::path& dir) { return ::symlink(PRECIOUS, (dir / TARGET).c_str()) == 0; }, How::PAST_SIZE_LIMIT,
     nullptr, "File too large"},
    {"KilledMidway", [](const fs::path& dir) { return ::symlink(PRECIOUS, (dir / TARGET).c_str()) == 0; },
     How::KILLED, nullptr, nullptr},
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }


// Runs `write` in a child; its wait status.
int InChild(const std::function<void()>& write) {
  const pid_t child = ::fork();
  if (child == 0) {
    write();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

class SafeWrite : public ::testing::TestWithParam<std::tuple<HostileCase, WriteTemporary>> {};

TEST_P(SafeWrite, LeavesTheOldFilesOrWritesTheRightOne) {
  const auto& [c, temporary] = GetParam();
  TempDir dir;
  TempDir scratch;
  dir.Write(PRECIOUS, "precious bytes\n");
  ASSERT_EQ(::chmod((dir.Path() / PRECIOUS).c_str(), 0640), 0);
  if (!c.plant(dir.Path())) GTEST_SKIP() << "this machine does not allow planting " << c.name;
  if (c.how == How::KILLED && temporary == WriteTemporary::NAMED) {
    GTEST_SKIP() << "a named temporary file outlives a killed process; only an unnamed one goes with it";
  }
  const Snapshot before = Take(dir.Path());
  const std::vector<uint8_t> bytes = NoiseBytes(4 * FILE_SIZE_LIMIT);
  const fs::path target = dir.Path() / TARGET;

  switch (c.how) {
    case How::IN_PROCESS:
      try {
        WriteFileBytes(target, bytes, temporary);
        EXPECT_NE(c.written, nullptr) << "written, not refused";
      } catch (const std::runtime_error& x) {
        const std::string message = x.what();
        EXPECT_EQ(c.written, nullptr) << message;
        if (c.message != nullptr) {
          EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_TRUE(message.starts_with(Shown(target) + ": ")) << "names the file: " << message;
      }
      break;
    case How::PAST_SIZE_LIMIT: {
      // The child's status: 0 refused with the cause, 2 refused without it, 3 written.
      const int status = InChild([&] {
        const rlimit limit{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
          WriteFileBytes(target, bytes, temporary);
        } catch (const std::runtime_error& x) {
          ::_exit(std::string(x.what()).find(c.message) != std::string::npos ? 0 : 2);
        }
        ::_exit(3);
      });
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
      break;
    }
    case How::KILLED: {
      const int status = InChild([&] {
        WriteFileBytes(scratch.Path() / "first", bytes);  // the write has set itself up
        ::signal(SIGXFSZ, SIG_DFL);                        // and now the limit ends the process
        const rlimit limit{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WriteFileBytes(target, bytes, temporary);
      });
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "wait status " << status;
      break;
    }
  }

  Snapshot expected = before;
  const Snapshot after = Take(dir.Path());
  if (c.written != nullptr) {
    auto it = after.find(c.written);
    ASSERT_NE(it, after.end()) << Describe(after);
    const bool existed = expected.count(c.written) != 0;
    const unsigned mode = existed ? expected[c.written].mode : it->second.mode;
    EXPECT_TRUE(S_ISREG(mode));
    expected[c.written] = {mode, std::string(bytes.begin(), bytes.end())};
  }
  EXPECT_TRUE(after == expected) << "before:\n" << Describe(before) << "after:\n" << Describe(after);
}

INSTANTIATE_TEST_SUITE_P(HostileOutputs, SafeWrite,
                         ::testing::Combine(::testing::ValuesIn(CASES),
                                            ::testing::Values(WriteTemporary::UNNAMED_FIRST, WriteTemporary::NAMED)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == WriteTemporary::NAMED ? "Named" : "Unnamed");
                         });

// Reading refuses what is no regular file at once, without waiting on it.
TEST(SafeRead, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0644), 0);
  ASSERT_TRUE(fs::create_directory(dir.Path() / "folder"));
  const std::pair<const char*, const char*> cases[] = {
      {"fifo", "a FIFO"}, {"folder", "a folder"}, {"missing", "No such file"}};
  for (const auto& [name, message] : cases) {
    try {
      ReadFileBytes(dir.Path() / name);
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& x) {
      EXPECT_NE(std::string(x.what()).find(message), std::string::npos) << x.what();
    }
  }
}

}  // namespace
