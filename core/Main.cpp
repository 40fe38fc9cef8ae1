#include <cstdio>
#include <cstring>

// The command line arrives with the conversion core; until then the program only tells its
// version and that it cannot convert yet.
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "-v") == 0) {
    std::printf("varnelle %s\n", VARNELLE_VERSION);
    return 0;
  }
  std::fprintf(stderr, "varnelle %s: document conversion is not built yet.\n", VARNELLE_VERSION);
  return 66;
}
