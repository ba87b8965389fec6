#include "files/vcd/simulator_stimulus.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace tamrix {
namespace {

// The replay reaches all eight pins only through a vector one bit wider
// than the port: its top bit is padding, always 0.
constexpr int PinsWidth = 9;
constexpr std::array<char, 4> PortCodes{'!', '"', '#', '$'};
constexpr char StopCode = '%';
constexpr std::size_t FlushBytes = std::size_t{1} << 20;

// The controller's port 0..3 of a store port name ("01"), or -1.
int ControllerPort(std::string_view name) {
  if (name.size() != 2 || name[0] != '0' || name[1] < '0' || name[1] > '3') return -1;
  return name[1] - '0';
}

void AppendValue(std::string& text, int port, std::uint8_t value) {
  text += "b0";
  for (int bit = 7; bit >= 0; --bit) text += (value >> bit) & 1 ? '1' : '0';
  text += ' ';
  text += PortCodes[static_cast<std::size_t>(port)];
  text += '\n';
}

void AppendTime(std::string& text, std::int32_t time) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, time);
  static_cast<void>(ec);
  text += '#';
  text.append(digits, end);
  text += '\n';
}

}  // namespace

bool WriteSimulatorStimulus(const Store& store, std::int32_t end, TextOutput& output) {
  std::string text =
      "$comment stimulus of the pins of ports 0..3 $end\n"
      "$timescale 1us $end\n"
      "$scope module stimulus $end\n";
  for (int port = 0; port < 4; ++port) {
    text += "$var wire " + std::to_string(PinsWidth) + ' ' +
            PortCodes[static_cast<std::size_t>(port)] + " pin" + std::to_string(port) + " $end\n";
  }
  text += "$var wire 1 ";
  text += StopCode;
  text += ' ';
  text += SimulatorStopVariable;
  text += " $end\n$upscope $end\n$enddefinitions $end\n#0\n";
  std::array<std::uint8_t, 4> value{0xFF, 0xFF, 0xFF, 0xFF};
  for (int port = 0; port < 4; ++port) AppendValue(text, port, 0xFF);

  // The pins at each time are the ports' values after the last event of
  // that time; a value that does not change is not written.
  Store::EventReader reader(store);
  std::vector<int> controllerPort;  // by the store's port number
  std::vector<EventFields> fields(4096);
  std::int32_t open = 0;  // the time whose values are pending
  std::array<std::uint8_t, 4> pending = value;
  std::int32_t stamped = 0;  // the last time written
  auto flushTime = [&]() {
    bool first = true;
    for (int port = 0; port < 4; ++port) {
      const auto p = static_cast<std::size_t>(port);
      if (pending[p] == value[p]) continue;
      if (first && open != stamped) AppendTime(text, open);
      first = false;
      stamped = open;
      AppendValue(text, port, pending[p]);
      value[p] = pending[p];
    }
  };
  for (EventPos pos = 0; pos < store.EventCount();) {
    const std::size_t count = reader.Fields(pos, fields);
    if (count == 0) break;
    pos += static_cast<EventPos>(count);
    for (std::size_t k = 0; k < count; ++k) {
      const EventFields& event = fields[k];
      if (event.time > end) {
        pos = store.EventCount();
        break;
      }
      if (event.port >= controllerPort.size()) {
        controllerPort.resize(event.port + std::size_t{1}, -2);
      }
      int& port = controllerPort[event.port];
      if (port == -2) port = ControllerPort(reader.PortName(event.port));
      if (port < 0) continue;
      if (event.time != open) {
        flushTime();
        open = event.time;
      }
      pending[static_cast<std::size_t>(port)] = event.value;
    }
    if (text.size() >= FlushBytes) {
      if (!output.WriteBytes(text)) return false;
      text.clear();
    }
  }
  flushTime();
  if (end != stamped) AppendTime(text, end);
  text += '1';
  text += StopCode;
  text += '\n';
  return output.WriteBytes(text);
}

}  // namespace tamrix
