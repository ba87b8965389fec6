// How many processor cores this process may run on (its affinity mask, so
// that a run under taskset counts only the cores it was given).
#pragma once

namespace tamrix {

int UsableCores();

}  // namespace tamrix
