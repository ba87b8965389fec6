#include "platform/host_dos_devices.h"

#include <array>

#include "platform/host_dos_paths.h"

namespace tamrix::host {
namespace {

constexpr std::array<std::string_view, 8> DeviceNames = {"PRN",  "LPT1", "LPT2", "LPT3",
                                                         "COM1", "COM2", "COM3", "COM4"};

// The last component's part before its first ".", without the one colon
// that DOS allows after a device name ("PRN:").
std::string_view BaseName(const std::string& hostPath) {
  std::string_view last = LastComponent(hostPath);
  last = last.substr(0, last.find('.'));
  if (last.size() > 1 && last.back() == ':') last.remove_suffix(1);
  return last;
}

}  // namespace

std::optional<std::string> DosDeviceName(std::string_view dosName) {
  const std::string path = ToHostSyntax(dosName);
  const std::string_view base = BaseName(path);
  for (std::string_view device : DeviceNames) {
    if (EqualIgnoringCase(base, device)) return std::string(device);
  }
  return std::nullopt;
}

bool IsConsoleName(std::string_view dosName) {
  const std::string path = ToHostSyntax(dosName);
  return EqualIgnoringCase(BaseName(path), "CON");
}

}  // namespace tamrix::host
