// Everything one run of the program holds: the global state, the store,
// the sampled diagram tables, the menu item list, the run the data is
// compared with (if any), and the platform services.
// The program creates one Context and passes it by reference; tests create as
// many as they like.
#pragma once

#include <memory>

#include "core/diagram_tables.h"
#include "core/global_state.h"
#include "core/menu_items.h"
#include "core/reference_run.h"
#include "core/simulate/simulator_settings.h"
#include "core/store/store.h"
#include "platform/child_process.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/surface.h"

namespace tamrix {

struct Platform {
  Surface& screen;
  Keyboard& keyboard;
  Display& display;
  FileSystem& files;
  Heap& heap;
};

struct Context {
  explicit Context(Platform platform)
      : screen(platform.screen),
        keyboard(platform.keyboard),
        display(platform.display),
        files(platform.files),
        heap(platform.heap),
        store(platform.heap, g.OutOfMemory),
        menu(platform.heap, g.OutOfMemory) {}

  Surface& screen;
  Keyboard& keyboard;
  Display& display;
  FileSystem& files;
  Heap& heap;

  GlobalState g;
  Store store;
  DiagramTables diagram;
  MenuItemList menu;
  // The run the current data is compared with; none when not comparing.
  std::unique_ptr<ReferenceRun> reference;

  // The external simulator that R runs: the program's way of starting it
  // (none: it cannot be run here), how to run it, what its probe found, and
  // the firmware image named last.
  ProcessHost* processes = nullptr;
  SimulatorSettings simulator;
  SimulatorProbe simulatorProbe;
  std::string firmwareName;
};

}  // namespace tamrix
