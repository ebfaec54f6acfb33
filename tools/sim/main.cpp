// glintrow-sim: plays whole games with no window and no sound. See --help.
#include <iostream>

#include "sim.h"

int main(int argc, char** argv) {
  glintrow::sim::Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::cout << glintrow::sim::Usage();
      return 0;
    }
  }
  if (auto error = glintrow::sim::ParseOptions(argc, argv, options)) {
    std::cerr << "glintrow-sim: " << *error << "\n" << glintrow::sim::Usage();
    return 2;
  }
  const auto run = glintrow::sim::Run(options, std::cout);
  return run.failure.empty() ? 0 : 1;
}
