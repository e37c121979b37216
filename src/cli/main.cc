// dovro-cli: seals, opens and inspects DOVRO vaults from the command line.
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return dovro::cli::RunCommandLine(args);
}
