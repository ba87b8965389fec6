// Whether the program's standard error goes to a terminal, where a batch
// command may show how far it has got on one line that it rewrites.
#pragma once

namespace tamrix {

bool StandardErrorIsTerminal();

}  // namespace tamrix
