// What every text output can do with text that brings its own line ends.
#include "platform/file_system.h"

namespace tamrix {

bool TextOutput::WriteBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return WriteLine(bytes);
    const bool crlf = end > 0 && bytes[end - 1] == '\r';
    if (!WriteLine(bytes.substr(0, crlf ? end - 1 : end))) return false;
    bytes.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace tamrix
