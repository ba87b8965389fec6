/*
 * Takes at most two key codes per call to decide.
 */
#include "view/stop_request.h"

#include "widgets/dialog_box.h"

namespace tamrix {

bool StopRequested(Keyboard& keyboard) {
  const int key = keyboard.PollKey();
  // 0 means no key or an extended key's prefix; the second poll takes its code.
  if (key == 0) return keyboard.PollKey() == KeyCloseRequest;
  return key == KeyEsc || key == KeyCloseRequest;
}

}  // namespace tamrix
