#include "hosts/desktop/quiet_libraries.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

// The shape of ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void IgnoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void QuietLibraryMessages() {
  static bool done = false;
  if (done) return;
  done = true;
  SDL_LogSetOutputFunction(IgnoreSdlLog, nullptr);
  // Kept loaded for the rest of the run: the handler lives in the library,
  // which SDL opens (and finds already loaded) under the same name.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) return;
  auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) set(IgnoreAlsaError);
}
