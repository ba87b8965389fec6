/*
 * Asks isatty about standard error; a failed query counts as no.
 */
#include <unistd.h>

#include "platform/terminal.h"

namespace tamrix {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace tamrix
