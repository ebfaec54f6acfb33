// Writes the ten level tunes as Standard MIDI Files:
//   make_music <output folder>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "score.h"

// Arranges each level tune in turn and writes it under its own file name, stopping with exit code
// 1 at the first tune that is malformed or can't be written; files finished before that stay in
// the folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_music <output folder>\n";
    return 2;
  }
  std::filesystem::path folder(argv[1]);
  std::error_code ignored;
  // The error is dropped because a folder that can't be made shows up below as a failed write.
  std::filesystem::create_directories(folder, ignored);
  try {
    for (const glintrow::music::Tune& tune : glintrow::music::LevelTunes()) {
      std::vector<std::uint8_t> bytes = glintrow::music::ArrangeTune(tune);
      std::ofstream out(folder / tune.fileName, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::cerr << "make_music: cannot write " << (folder / tune.fileName).string() << "\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "make_music: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
