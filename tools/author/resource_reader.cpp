/*
 * Wraps the reader's resource store in a headless machine so that tools read resources as the
 * reader would. Open sets up the folders and opens the store; Get, Run and the destructor do all
 * store work inside machine->Run, whose result is the status the reader would end with. Get caches
 * each answer, missing ones too, under a case-folded key.
 */
#include "author/resource_reader.h"

#include "lib/pack_reader.h"

#include <cstdlib>

#include "format/pack_format.h"
#include "hosts/headless/headless_host.h"
#include "machine/machine.h"
#include "resource/resource.h"

namespace {

// Names are one resource when their first 12 characters agree, letter case
// aside.
std::string Key(const std::string& name) {
  std::string key = name.substr(0, RESOURCE_NAME_LENGTH);
  for (char& c : key) c = pack::LowerAscii(c);
  return key;
}

}  // namespace

CResourceReader::CResourceReader()
    : machine(std::make_unique<Machine>(std::make_unique<HeadlessHost>())),
      store(std::make_unique<CResource>()) {}

// The store is closed on the machine, then freed before the machine it ran on.
CResourceReader::~CResourceReader() {
  machine->Run([&] {
    store->Close();
    return 0;
  });
  store.reset();
  machine.reset();
}

// A folder holding the pack file uses it; a folder without a data/ folder is joined in as data/
// itself. The pack is opened only when named; when that fails or none is named, the store opens
// with no pack.
bool CResourceReader::Open(const std::filesystem::path& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    folder = fs::absolute(path, ec).parent_path();
    packName = path.filename().string();
    packNamed = true;
  } else if (fs::is_directory(path, ec)) {
    folder = fs::absolute(path, ec);
    if (fs::is_regular_file(folder / pack::FILE_NAME, ec)) {
      packName = pack::FILE_NAME;
      packNamed = true;
    } else if (!fs::is_directory(folder / pack::DATA_FOLDER, ec)) {
      // A folder of resources: it is read as the data/ folder of itself.
      machine->Files().Join(pack::DATA_FOLDER, folder);
      dataFolder = folder;
    }
  } else {
    error = path.string() + " is neither a pack nor a folder";
    return false;
  }
  if (dataFolder.empty()) dataFolder = folder / pack::DATA_FOLDER;
  machine->Files().SetCurrentDirectory(folder);
  machine->Run([&] {
    packOpened = packNamed && store->Open(packName.c_str()) == 1;
    if (!packOpened) store->Open(nullptr);
    return 0;
  });
  return true;
}

// Pack names come first, then the data folder's files; a name in both appears twice, and an
// unreadable folder adds none.
std::vector<std::string> CResourceReader::Names() const {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  if (packOpened) {
    try {
      CPackReader pack(folder / packName);
      for (const PackListing& entry : pack.Entries()) names.push_back(entry.name);
    } catch (const std::exception&) {
      // A directory the tools' stricter reader refuses: the store's own Get still answers.
    }
  }
  std::error_code ec;
  for (auto it = fs::directory_iterator(dataFolder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  }
  return names;
}

// A nonzero status leaves the cached entry empty, so a name once missing is answered from the
// cache from then on, and the returned pointer stays valid while the reader lives.
const std::vector<uint8_t>* CResourceReader::Get(const std::string& name) {
  std::string key = Key(name);
  auto found = cache.find(key);
  if (found == cache.end()) {
    std::optional<std::vector<uint8_t>> bytes;
    int status = machine->Run([&] {
      store->Get(name.c_str());
      std::span<uint8_t> held = store->Bytes(name.c_str());
      bytes.emplace(held.begin(), held.end());
      store->Release(name.c_str());
      return 0;
    });
    if (status != 0) bytes.reset();
    found = cache.emplace(key, std::move(bytes)).first;
  }
  return found->second ? &*found->second : nullptr;
}

int CResourceReader::Run(const std::function<void(CResource&)>& work) {
  return machine->Run([&] {
    work(*store);
    return 0;
  });
}
