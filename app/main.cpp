// tallowin: the VarnekDBTree demonstration program.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  bool Headless = false;
  std::string Screenshot;
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--headless") == 0) {
      Headless = true;
    } else if (std::strcmp(argv[I], "--screenshot") == 0 && I + 1 < argc) {
      Screenshot = argv[++I];
    } else {
      std::fprintf(stderr, "usage: tallowin [--headless] [--screenshot FILE]\n");
      return 2;
    }
  }
  (void)Headless;
  std::fprintf(stderr, "tallowin: the window system is not built yet\n");
  return 1;
}
