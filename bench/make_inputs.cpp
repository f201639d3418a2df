// make_bench_inputs FOLDER: writes the benchmark inputs (see inputs.h) into
// FOLDER, skipping those already there. Without an argument the folder comes
// from PIXAVON_BENCH_INPUTS.
#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "inputs.h"

int main(int argc, char** argv) {
  std::string folder;
  if (argc == 2 && std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0) {
    folder = argv[1];
  } else if (argc == 1 && std::getenv("PIXAVON_BENCH_INPUTS") && *std::getenv("PIXAVON_BENCH_INPUTS")) {
    folder = std::getenv("PIXAVON_BENCH_INPUTS");
  } else {
    std::fprintf(stderr,
                 "usage: make_bench_inputs FOLDER\n"
                 "Writes the photo-like benchmark inputs into FOLDER (default: $PIXAVON_BENCH_INPUTS);\n"
                 "files already there are kept.\n");
    return 2;
  }
  FreeImage_Initialise(FALSE);
  const bool ok = pxbench::MakeInputs(folder);
  FreeImage_DeInitialise();
  return ok ? 0 : 1;
}
