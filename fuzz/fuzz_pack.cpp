// The input is a pack file. The store opens it and gets and releases every
// name of its directory, each twice, then a few fixed names (one of them
// only in data/), and reads what it was given; a name it cannot supply ends
// the run as it ends the program, and the next name goes on.
#include <array>
#include <cstring>

#include "fuzz_support.h"
#include "resource/resource.h"

namespace {

const std::array<uint8_t, 15> kFolderFile = {'f', 'r', 'o', 'm', ' ', 't', 'h', 'e', ' ', 'f', 'o', 'l', 'd', 'e', 'r'};
constexpr const char* kFixedNames[] = {"font1.tdf", "folder.txt", "FOLDER.TXT", "mainmenu.tda", "",
                                       "..",        "data",       "a\\b",       "twelve_chars"};

// Gets `name` twice, reads what came, and gives both back.
void GetAndRelease(FuzzWorld& world, CResource& store, const char* name) {
  world.Run([&] {
    uint8_t* first = store.Get(name);
    std::span<uint8_t> held = store.Bytes(name);
    if (held.data() != first || held.size() != size_t(store.Size(name))) __builtin_trap();
    Touch(held);
    store.Get(name);
    store.Release(name);
    store.Release(name);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorld& world = FuzzWorld::Get();
  world.Put("data/folder.txt", kFolderFile);
  world.Put("vetra2.dat", {data, size});

  world.Run([&] {
    CResource store;
    if (store.Open("vetra2.dat") != 1 && store.Open(nullptr) != 1) return;
    // The names as a caller passes them: NUL-terminated, each in a block of
    // its own so that a read past one is seen.
    std::vector<std::unique_ptr<char[]>> names;
    for (int32_t i = 0; i < store.entryCount && i < 64; ++i) {
      auto name = std::make_unique<char[]>(RESOURCE_NAME_LENGTH + 1);
      std::memcpy(name.get(), store.entries[i].name, RESOURCE_NAME_LENGTH);
      names.push_back(std::move(name));
    }
    for (const auto& name : names) GetAndRelease(world, store, name.get());
    for (const char* name : kFixedNames) GetAndRelease(world, store, name);

    // Bytes handed out stay readable after Close, and the store opens again.
    const char* kept = names.empty() ? "folder.txt" : names.front().get();
    world.Run([&] {
      store.Get(kept);
      std::span<uint8_t> held = store.Bytes(kept);
      store.Close();
      Touch(held);
    });
    if (store.Open("vetra2.dat") == 1 && !names.empty()) GetAndRelease(world, store, names.back().get());
  });
  return 0;
}
