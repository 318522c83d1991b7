// tallowin: the VarnekDBTree demonstration program.
#include "app/Program.h"

int main(int argc, char** argv) { return RunTallowin(argc, argv); }
