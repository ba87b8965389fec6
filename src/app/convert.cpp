/*
 * Converts one HSI, HSO or VCD file into another of these formats by way of a Store. RunConversion
 * checks the request, fills the store through ReadHs or ReadVcdFile, and then creates, writes and
 * commits the output. Listeners turn the readers' callbacks into messages on `err` and record
 * whether a line was refused. The GlobalState is shared by all passes over an HSO file and carries
 * the reading position from one pass to the next.
 */
#include "app/convert.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include "core/global_state.h"
#include "core/quoted_input.h"
#include "core/store.h"
#include "core/tables.h"
#include "files/hs_format.h"
#include "files/hs_reader.h"
#include "files/hs_writer.h"
#include "files/vcd_reader.h"
#include "files/vcd_writer.h"

namespace tamrix {
namespace {

// Chosen from the file name alone; the content is not looked at.
enum class Format { Hsi, Hso, Vcd };

// The format named by the last extension of the name, in any case.
std::optional<Format> FormatOf(std::string_view name) {
  // The last dot decides: "run.hso.vcd" is a VCD file. A name without a dot, or one that ends in a
  // dot, has no format.
  const std::string_view part = NamePart(name);
  const std::size_t dot = part.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string extension(part.substr(dot + 1));
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 7F can have.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (extension == "HSI") return Format::Hsi;
  if (extension == "HSO") return Format::Hso;
  if (extension == "VCD") return Format::Vcd;
  return std::nullopt;
}

// A message of the table without the " in line " that the screen follows
// with the number.
std::string_view LineMessage(const GlobalState& g, MessageCode code) {
  std::string_view text = g.Messages[code];
  constexpr std::string_view InLine = " in line ";
  if (text.ends_with(InLine)) text.remove_suffix(InLine.size());
  return text;
}

// Bytes of a broken line that its message shows.
constexpr std::size_t QuotedLineLength = 80;

// Broken lines of an HSI/HSO input on standard error, skipped; the runs
// before the one asked for are passed over in silence.
class ConsoleReadListener final : public ReadListener {
 public:
  // Keeps references and a view and copies nothing, so the state, the name and the stream must
  // outlive the listener.
  ConsoleReadListener(const GlobalState& g, std::string_view name, std::ostream& err)
      : g_(g), name_(name), err_(err) {}

  bool Progress(std::int32_t) override { return true; }
  bool BrokenLine(MessageCode code, std::int32_t line, std::string_view text) override {
    // Tested before `refused` is set, so a broken line in an earlier run neither prints nor
    // changes the exit code.
    if (quiet) return true;
    refused = true;
    err_ << name_ << ':' << line << ": " << LineMessage(g_, code) << ": "
         << QuotedInput(text, QuotedLineLength) << '\n';
    return true;
  }
  void End(std::int32_t, bool) override {}

  // Set by ReadHs before each pass; true for the passes before the run asked for.
  bool quiet = false;
  bool refused = false;

 private:
  const GlobalState& g_;
  std::string_view name_;
  std::ostream& err_;
};

class ConsoleVcdListener final : public VcdReadListener {
 public:
  ConsoleVcdListener(std::string_view name, std::ostream& err) : name_(name), err_(err) {}
  // A problem without a line number (0 or less) is printed as "IN: message", otherwise as "IN:12:
  // message".
  void Problem(const VcdError& problem) override {
    err_ << name_;
    if (problem.line > 0) err_ << ':' << problem.line;
    err_ << ": " << problem.message << '\n';
  }

 private:
  std::string_view name_;
  std::ostream& err_;
};

// Returns the exit code, so that a check can report and leave in one statement.
int Usage(std::ostream& err, const std::string& message) {
  err << "tamrix: " << message << '\n';
  return ConvertUsage;
}

// Like Usage, but names the file concerned and gives ConvertRefused.
int Failure(std::ostream& err, std::string_view name, std::string_view message) {
  err << name << ": " << message << '\n';
  return ConvertRefused;
}

// Reads run `run` (1 is the first) of an HSI/HSO file as "Continue" does:
// the file is opened again for every run, and each read passes over the
// lines of the runs before it.
int ReadHs(const ConvertRequest& request, Format format, GlobalState& g, Store& store,
           FileSystem& files, std::ostream& err, bool& refused) {
  const FileKind kind = format == Format::Hso ? FileKind::Hso : FileKind::Hsi;
  const int run = request.run > 0 ? request.run : 1;
  ConsoleReadListener listener(g, request.input, err);
  // Reset once, before the loop: what one pass leaves in g has to reach the next pass.
  g.LineCounter = 0;
  g.ContinueAvailable = false;
  for (int k = 1; k <= run; ++k) {
    if (k > 1) {
      // Tells after each pass whether another run follows. Asking for run 3 of a file with one run
      // stops here at k = 2 with "holds 1 run, not 3".
      if (!g.ContinueAvailable) {
        return Failure(err, request.input,
                       "holds " + std::to_string(k - 1) + (k == 2 ? " run" : " runs") + ", not " +
                           std::to_string(run));
      }
      g.ResetSeen = false;
    }
    std::unique_ptr<TextInput> file = files.OpenText(request.input);
    if (!file) return Failure(err, request.input, "cannot open");
    listener.quiet = k < run;
    const MessageCode code = ReadHsFile(g, store, *file, kind, k > 1, listener);
    // Not subject to `quiet`: a failure in an earlier run ends the conversion with its message
    // too.
    if (code != Msg::Ok) return Failure(err, request.input, g.Messages[code]);
  }
  refused = listener.refused;
  return ConvertOk;
}

}  // namespace

int RunConversion(const ConvertRequest& request, FileSystem& files, Heap& heap, std::ostream& err) {
  const std::optional<Format> in = FormatOf(request.input);
  const std::optional<Format> out = FormatOf(request.output);
  if (!in) return Usage(err, request.input + ": the extension must be .HSI, .HSO or .VCD");
  if (!out) return Usage(err, request.output + ": the extension must be .HSI, .HSO or .VCD");
  // An option that does not fit the file kinds is refused, not ignored. These checks come before a
  // file is opened or created.
  if (request.run > 0 && *in != Format::Hso) return Usage(err, "--run needs an HSO input");
  if (!request.maps.empty() && *in != Format::Vcd) return Usage(err, "--map needs a VCD input");
  if (!request.remarks && *out != Format::Vcd) return Usage(err, "--no-remarks needs a VCD output");
  if (request.scalars && *out != Format::Vcd) return Usage(err, "--vcd-scalars needs a VCD output");
  // The output replaces its file once complete: onto the input it would
  // put one run of the input in place of the whole of it.
  if (files.SameFile(request.input, request.output)) {
    return Usage(err, request.output + " is the input file " + request.input +
                          " itself; nothing was written");
  }

  // Declared before the store, so it is destroyed after it; the store is built with g.OutOfMemory.
  GlobalState g;
  FillMessageTable(g.Messages);
  Store store(heap, g.OutOfMemory);
  bool refused = false;
  if (*in == Format::Vcd) {
    std::unique_ptr<ByteInput> file = files.OpenBytes(request.input);
    if (!file) return Failure(err, request.input, "cannot open");
    ConsoleVcdListener listener(request.input, err);
    switch (ReadVcdFile(g, store, *file, request.maps, listener)) {
      case VcdReadStatus::Ok:
        break;
      case VcdReadStatus::Refused:
        // Refused values do not stop the conversion: the output is still written, and the flag
        // turns the exit code into ConvertRefused at the end.
        refused = true;
        break;
      case VcdReadStatus::Failed:
        // Names the output, not the input, to tell that its old content still stands.
        return Failure(err, request.output, "nothing was written");
      case VcdReadStatus::Usage:
        return ConvertUsage;
    }
  } else if (const int code = ReadHs(request, *in, g, store, files, err, refused);
             code != ConvertOk) {
    return code;
  }

  // Created only after the input was read, so an input that fails never gets as far as the output.
  std::unique_ptr<TextOutput> output = files.CreateText(request.output);
  if (!output) return Failure(err, request.output, "cannot create");
  store.CompactEvents();
  bool written = false;
  if (*out == Format::Vcd) {
    VcdWriteOptions options;
    options.remarks = request.remarks;
    options.scalars = request.scalars;
    written = WriteVcdFile(store, *output, options);
  } else {
    written = WriteHsFile(store, *output, *out == Format::Hso ? FileKind::Hso : FileKind::Hsi);
  }
  // Commit is tried only after a complete write. Leaving without it keeps the old file.
  if (!written || !output->Commit()) {
    return Failure(err, request.output, "write error; the file was left as it was");
  }
  return refused ? ConvertRefused : ConvertOk;
}

}  // namespace tamrix
