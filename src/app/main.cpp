/*
 * Tunes the allocator before the argument strings are built, then exits with RunProgram's code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/host_memory.h"

int main(int argc, char** argv) {
  tamrix::TuneAllocator();
  std::vector<std::string> args(argv + 1, argv + argc);
  return tamrix::RunProgram(args, std::cout, std::cerr);
}
