// pellowick: the desktop program (see DesktopProgram.h and --help).
#include "platform/DesktopProgram.h"

int main(int argc, char** argv) { return platform::DesktopProgram::main(argc, argv); }
