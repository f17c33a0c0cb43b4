// Resources as the reader gets them: its own resource store, run on a
// headless machine whose current directory is the magazine's folder, so that
// the pack, the data/ folder and every fallback between them behave exactly
// as they do when the reader runs there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Machine;
class CResource;

class CResourceReader {
 public:
  CResourceReader();
  ~CResourceReader();
  CResourceReader(const CResourceReader&) = delete;
  CResourceReader& operator=(const CResourceReader&) = delete;

  // A pack file, or a folder: one holding vetra2.dat (and perhaps data/),
  // one holding data/, or a folder of resources itself. False with `error`
  // when the path is neither a file nor a folder. `packOpened` tells whether
  // a pack is in use; a pack that cannot be opened leaves the data/ folder.
  bool Open(const std::filesystem::path& path, std::string& error);
  bool PackOpened() const { return packOpened; }
  bool PackNamed() const { return packNamed; }
  const std::string& PackName() const { return packName; }

  // Every name the pack and the data/ folder hold (as the host spells them).
  std::vector<std::string> Names() const;

  // The bytes that the reader's Get would hand out, or nothing where the
  // reader would end with status 1.
  const std::vector<uint8_t>* Get(const std::string& name);

  // Runs `work` with the reader's store on the machine, as the reader would:
  // the status it ends with (1 where a resource is missing), else 0.
  int Run(const std::function<void(CResource&)>& work);

 private:
  std::unique_ptr<Machine> machine;
  std::unique_ptr<CResource> store;
  bool packNamed = false;
  bool packOpened = false;
  std::string packName;
  std::filesystem::path folder;      // the magazine's folder
  std::filesystem::path dataFolder;  // where data/ names are read from
  std::map<std::string, std::optional<std::vector<uint8_t>>> cache;
};
