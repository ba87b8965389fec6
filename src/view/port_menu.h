// The port menu that the find and the user-name commands open first.
#pragma once

#include "core/context.h"

namespace tamrix {

struct PortChoice {
  PortRecord* port = nullptr;  // nullptr: the menu was left with Esc
  bool shown = true;           // false: too little heap for the menu (first port taken)
};

// Shows the names of all ports, in list order, in "Select port:" at
// the place of the questions. The chosen port is found by its name from the first port. The
// item list is empty on return either way.
PortChoice ChoosePort(Context& ctx);

}  // namespace tamrix
