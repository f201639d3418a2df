// Loads a file that is not there through the owning handle and prints why
// the load failed; exits 0 only when the failure and its reason came back.
#include <cstdio>

#include "pixavon/imaging_handle.hpp"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "no-such-file.jpg";
  pixavon::Imaging img;
  if (!img) return 2;
  if (img.LoadFromFile(path)) return 1;
  const pixavon::Error why = img.last_error();
  std::printf("%s\n", why.text.c_str());
  return why && why.text.find(path) != std::string::npos ? 0 : 1;
}
