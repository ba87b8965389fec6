/*
 * Fills the message table in two passes: every entry first gets a numbered placeholder, then the
 * codes that have a text of their own get it from a constant list. The table ends up without an
 * empty entry, so a lookup by a code outside the list still yields something to show.
 */
#include "core/tables.h"

#include <utility>

namespace tamrix {

namespace {

// Each entry carries its own code, so the order here is free and gaps between codes are allowed.
// Were a code listed twice, the later text would win.
constexpr std::pair<MessageCode, std::string_view> MessageTexts[] = {
    {Msg::Ok, "O.K."},
    {Msg::FileSaved, "File saved successful"},
    {Msg::Aborted, "Operation aborted ... "},
    {Msg::CannotOpen, "HSO/HSI file cannot open"},
    {Msg::ReadWriteError, "HSI/HSO file read/write error"},
    {Msg::InvalidTime, "Invalid time value in line "},
    {Msg::PortMissing, "Port No. missing in line "},
    {Msg::InvalidPort, "Invalid port No. in line "},
    {Msg::ValueMissing, "Port value missing in line "},
    {Msg::InvalidValue, "Invalid port value in line "},
    {Msg::NoMemoryPort, "Not enough memory for additional port"},
    {Msg::NoMemoryData, "Not enough memory for additional data"},
    {Msg::NoData, "Nothing to view - no data"},
    {Msg::NoPorts, "Nothing to view - no ports"},
    {Msg::NilPointer, "Internal error - data pointer to NIL"},
    {Msg::InvalidPortNo, "Invalid Port No."},
    {Msg::InvalidPortValue, "Invalid Port Value"},
    {Msg::NotFound, "Data not found"},
    {Msg::TimeOrder, "Time less than previous time in line "},
    {Msg::Undefined, "Undefined command - please use Help"},
    {Msg::TimeTooLarge, "Time > 99,000 000 us in line "},
    {Msg::InvalidMaxTime, "Invalid Max time - max. 99 000 000 us"},
    {Msg::NoMemory, "Not enough memory"},
    {Msg::InvalidFileName, "Invalid file name"},
    {Msg::InvalidUserName, "Invalid user name in line "},
    {Msg::PrinterCannotOpen, "Printer device or file cannot  open"},
    {Msg::PrintIoError, "I/O error during print image"},
    {Msg::PrintTerminated, "Print terminated"},
    {Msg::Printing, "Printing ..."},
    {Msg::InvalidGoTime, "Invalid time - 0 .. 99 000 000 us, e.g. 9012, 9.012ms, 1.5s, -2ms"},
    {Msg::NoFindToRepeat, "Nothing to find again - please use Find first"},
    {Msg::SimulationStopped, "Simulation stopped - nothing changed"},
    {Msg::SimulationFailed, "Simulation failed: "},
    {Msg::NoSimulator, "No simulator can be started here"},
};

}  // namespace

void FillMessageTable(MessageTable& table) {
  // Must run before the texts are copied, or it would overwrite them. Code 154, for example, has
  // no text and stays "Error 154".
  for (std::size_t code = 0; code < table.size(); ++code) {
    table[code] = "Error " + std::to_string(code);
  }
  for (const auto& [code, text] : MessageTexts) {
    // The index is not range-checked, so a new code must lie in 0..255.
    table[static_cast<std::size_t>(code)] = std::string(text);
  }
}

}  // namespace tamrix
