// glintrow-sim: plays whole games with no window and no sound. See --help.
#include <iostream>

#include "sim.h"

int main(int argc, char** argv) {
  glintrow::sim::Options options;
  // Help is looked for before anything is parsed, so "--seed x --help" prints the usage text and
  // succeeds instead of failing on the seed.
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
  if (!run.error.empty()) {
    std::cerr << "glintrow-sim: " << run.error << "\n";
    return 1;
  }
  // Buffered output can fail as late as the flush, so the stream is tested only after it.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "glintrow-sim: cannot write the results\n";
    return 1;
  }
  return run.failure.empty() ? 0 : 1;
}
