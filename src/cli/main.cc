// dovro-cli: seals, opens and inspects DOVRO vaults from the command line.
#include <sys/prctl.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/no_core_dumps.h"

int main(int argc, char** argv) {
  // First of all, before a phrase or a message is in memory: no core file, and no other process
  // of the same user may attach to this one or read its memory through /proc.
  (void)dovro::ForbidCoreDumps();
  (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  return dovro::cli::RunCommandLine(args);
}
