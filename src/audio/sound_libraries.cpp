/*
 * Fills the namespace's function pointers from five libraries opened at run time.
 * LoadSoundLibraries runs LoadAll once, which opens the libraries in turn and looks up each listed
 * function by name. The first failure ends the chain, and its reason is kept for later callers.
 */
#include "audio/sound_libraries.h"

#include <dlfcn.h>

#include <mutex>

namespace glintrow {
namespace {

struct Loaded {
  bool ok = false;
  std::string error;
};

// Opens `file` (kept open for the life of the program) and sets every pointer of
// `functions` from it; false with the reason otherwise.
template <typename Functions>
bool Open(const char* file, Functions functions, std::string& error) {
  // RTLD_NOW resolves the library's own symbols here, so an unmet dependency fails the open and
  // not a later call.
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = std::string("the sound library ") + file + " could not be opened" + (why ? std::string(": ") + why : "");
    return false;
  }
  return functions(library, error);
}

template <typename Pointer>
bool Find(void* library, const char* file, const char* name, Pointer& pointer, std::string& error) {
  pointer = reinterpret_cast<Pointer>(dlsym(library, name));
  if (pointer == nullptr) error = std::string("the sound library ") + file + " has no " + name;
  return pointer != nullptr;
}

Loaded LoadAll() {
  Loaded loaded;
  std::string& error = loaded.error;
// The leading && chains the lookups after `true`: `true && Find(library, file, "ov_clear",
// ov_clear, error) && ...`, ending at the first missing name.
#define GLINTROW_FIND(name) &&Find(library, file, #name, name, error)
#define GLINTROW_OPEN(file_, list)                                                                 \
  Open(file_, [](void* library, std::string& error) { const char* file = file_; return true list(GLINTROW_FIND); }, \
       error)
  // Pointers set before a failure stay set, so only `ok` tells whether they may be called.
  loaded.ok = GLINTROW_OPEN("libSDL2-2.0.so.0", GLINTROW_SDL_FUNCTIONS) &&
              GLINTROW_OPEN("libSDL2_mixer-2.0.so.0", GLINTROW_MIXER_FUNCTIONS) &&
              GLINTROW_OPEN("libfluidsynth.so.3", GLINTROW_FLUIDSYNTH_FUNCTIONS) &&
              GLINTROW_OPEN("libvorbisfile.so.3", GLINTROW_VORBISFILE_FUNCTIONS) &&
              GLINTROW_OPEN("libvorbis.so.0", GLINTROW_VORBIS_FUNCTIONS);
#undef GLINTROW_OPEN
#undef GLINTROW_FIND
  return loaded;
}

}  // namespace

bool LoadSoundLibraries(std::string* error) {
  static std::once_flag once;
  static Loaded loaded;
  // Concurrent callers wait here until loading ends, so `loaded` is read below without a lock.
  std::call_once(once, [] { loaded = LoadAll(); });
  if (!loaded.ok && error != nullptr) *error = loaded.error;
  return loaded.ok;
}

}  // namespace glintrow
