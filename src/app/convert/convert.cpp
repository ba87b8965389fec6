/*
 * Reads batch inputs into a Store and writes a Store out again, and joins the two steps into a
 * conversion. ReadBatchInput and WriteBatchOutput can be called on their own; RunConversion wraps
 * Convert, which checks the request and then calls both. The format is taken from the file name at
 * each of these entry points. Messages go to `err` where a problem is found, while exit codes and
 * the `refused` flag travel back to the caller.
 */
#include "app/convert/convert.h"

#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "core/global_state.h"
#include "core/quoted_input.h"
#include "core/store/store.h"
#include "core/tables.h"
#include "files/hs/hs_format.h"
#include "files/hs/hs_reader.h"
#include "files/hs/hs_writer.h"
#include "files/vcd/vcd_reader.h"
#include "files/vcd/vcd_writer.h"
#include "platform/ascii.h"

namespace tamrix {
namespace {

// The HSI and HSO kinds share one reader and one writer, told apart by FileKind; VCD has its own
// pair.
enum class Format { Hsi, Hso, Vcd };

// The format named by the last extension of the name, in any case.
std::optional<Format> FormatOf(std::string_view name) {
  // The last dot decides, in any case of letters: "a.vcd.Hso" is an HSO file. Without a dot, or
  // with nothing after it, there is no format.
  const std::string_view part = NamePart(name);
  const std::size_t dot = part.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string extension = UpperCased(part.substr(dot + 1));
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
  // A message without this ending is returned whole. The ending has to go because the console puts
  // the line number in front of the message.
  if (text.ends_with(InLine)) text.remove_suffix(InLine.size());
  return text;
}

// Bytes of a broken line that its message shows.
constexpr std::size_t QuotedLineLength = 80;

// Broken lines of an HSI/HSO input on standard error, skipped; the runs
// before the one asked for are passed over in silence.
class ConsoleReadListener final : public ReadListener {
 public:
  // Holds references and a view, so the state, the path and the stream must live longer than the
  // listener. In ReadHs they all come from the caller.
  ConsoleReadListener(const GlobalState& g, std::string_view name, std::ostream& err)
      : g_(g), name_(name), err_(err) {}

  bool Progress(std::int32_t) override { return true; }
  bool BrokenLine(MessageCode code, std::int32_t line, std::string_view text) override {
    // Comes first so that broken lines of a run that is merely passed over leave `refused` alone.
    if (quiet) return true;
    refused = true;
    err_ << name_ << ':' << line << ": " << LineMessage(g_, code) << ": "
         << QuotedInput(text, QuotedLineLength) << '\n';
    return true;
  }
  void End(std::int32_t, bool) override {}

  bool quiet = false;
  // Never cleared once set; ReadHs hands it on after the last pass.
  bool refused = false;

 private:
  const GlobalState& g_;
  std::string_view name_;
  std::ostream& err_;
};

class ConsoleVcdListener final : public VcdReadListener {
 public:
  ConsoleVcdListener(std::string_view name, std::ostream& err) : name_(name), err_(err) {}
  void Problem(const VcdError& problem) override {
    err_ << name_;
    // A problem that belongs to no line has a number of 0 or less and is printed without one.
    if (problem.line > 0) err_ << ':' << problem.line;
    err_ << ": " << problem.message << '\n';
  }

 private:
  std::string_view name_;
  std::ostream& err_;
};

// For a request that cannot be carried out as given; the code is returned so that callers can
// write "return Usage(...)".
int Usage(std::ostream& err, const std::string& message) {
  err << "tamrix: " << message << '\n';
  return ConvertUsage;
}

// For a file that failed. The name is the input or the output, whichever the message is about.
int Failure(std::ostream& err, std::string_view name, std::string_view message) {
  err << name << ": " << message << '\n';
  return ConvertRefused;
}

// Reads run `run` (1 is the first) of an HSI/HSO file as "Continue" does:
// the file is opened again for every run, and each read passes over the
// lines of the runs before it.
int ReadHs(const BatchInput& request, Format format, GlobalState& g, Store& store,
           FileSystem& files, std::ostream& err, bool& refused) {
  const FileKind kind = format == Format::Hso ? FileKind::Hso : FileKind::Hsi;
  // Run 0 means not given and reads the first run, as 1 does.
  const int run = request.run > 0 ? request.run : 1;
  ConsoleReadListener listener(g, request.path, err);
  // Cleared once and not per pass, since the passes continue from the state that the one before
  // left in g.
  g.LineCounter = 0;
  g.ContinueAvailable = false;
  for (int k = 1; k <= run; ++k) {
    if (k > 1) {
      // With run 4 asked for and two runs in the file, passes 1 and 2 succeed and k = 3 stops here
      // with "holds 2 runs, not 4".
      if (!g.ContinueAvailable) {
        return Failure(err, request.path,
                       "holds " + std::to_string(k - 1) + (k == 2 ? " run" : " runs") + ", not " +
                           std::to_string(run));
      }
      g.ResetSeen = false;
    }
    // Local to the loop body, so each pass closes its file before the next one opens it again.
    std::unique_ptr<TextInput> file = files.OpenText(request.path);
    if (!file) return Failure(err, request.path, "cannot open");
    listener.quiet = k < run;
    // The flag k > 1 tells the reader that this pass continues after an earlier run.
    const MessageCode code = ReadHsFile(g, store, *file, kind, k > 1, listener);
    if (code != Msg::Ok) return Failure(err, request.path, g.Messages[code]);
  }
  // Reached only when all passes succeeded; after a failure the caller's flag keeps its value.
  refused = listener.refused;
  return ConvertOk;
}

// Declared here because RunConversion calls it before its definition. Both unnamed namespace
// blocks are the same namespace within this source file, so this is the function defined below.
int Convert(const ConvertRequest& request, FileSystem& files, Heap& heap, std::ostream& err);

}  // namespace

bool IsBatchFormat(std::string_view name) { return FormatOf(name).has_value(); }

// A name without a known extension gives an empty optional, which compares unequal to any format,
// so the answer is false.
bool IsHsoName(std::string_view name) { return FormatOf(name) == Format::Hso; }

bool IsVcdName(std::string_view name) { return FormatOf(name) == Format::Vcd; }

// The caller must start `refused` at false: the VCD branch sets it but does not clear it. With
// ConvertOk the store is usable even when the flag is set.
int ReadBatchInput(const BatchInput& input, GlobalState& g, Store& store, FileSystem& files,
                   std::ostream& err, bool& refused) {
  const std::optional<Format> format = FormatOf(input.path);
  if (!format) return Usage(err, input.path + ": the extension must be .HSI, .HSO or .VCD");
  if (*format != Format::Vcd) return ReadHs(input, *format, g, store, files, err, refused);
  std::unique_ptr<ByteInput> file = files.OpenBytes(input.path);
  if (!file) return Failure(err, input.path, "cannot open");
  ConsoleVcdListener listener(input.path, err);
  switch (ReadVcdFile(g, store, *file, input.maps, listener)) {
    case VcdReadStatus::Ok:
      break;
    case VcdReadStatus::Refused:
      refused = true;
      break;
    case VcdReadStatus::Failed:
      // Adds no message about an output, because a caller such as the comparison has none; Convert
      // adds that line itself.
      return ConvertRefused;
    case VcdReadStatus::Usage:
      return ConvertUsage;
  }
  return ConvertOk;
}

// Turns a failed allocation into a message and an exit code. By the time the handler runs,
// unwinding has destroyed the store and an output that was still open.
int RunConversion(const ConvertRequest& request, FileSystem& files, Heap& heap, std::ostream& err) {
  try {
    return Convert(request, files, heap, err);
  } catch (const std::bad_alloc&) {
    // The output is not committed: the old file stays as it was.
    err << "tamrix: not enough memory\n";
    return ConvertRefused;
  }
}

namespace {

int Convert(const ConvertRequest& request, FileSystem& files, Heap& heap, std::ostream& err) {
  const std::optional<Format> in = FormatOf(request.input);
  const std::optional<Format> out = FormatOf(request.output);
  if (!in) return Usage(err, request.input + ": the extension must be .HSI, .HSO or .VCD");
  if (!out) return Usage(err, request.output + ": the extension must be .HSI, .HSO or .VCD");
  // An option that does not fit the formats is an error, so it cannot go unnoticed. All these
  // checks run before the input is opened.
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

  GlobalState g;
  FillMessageTable(g.Messages);
  Store store(heap, g.OutOfMemory);
  bool refused = false;
  if (const int code =
          ReadBatchInput({request.input, request.run, request.maps}, g, store, files, err, refused);
      code != ConvertOk) {
    // A VCD read that failed tells that the output stayed as it was.
    if (code == ConvertRefused && *in == Format::Vcd) {
      return Failure(err, request.output, "nothing was written");
    }
    return code;
  }

  // Filled for each output kind but used for VCD alone; the checks above let no other output
  // through with changed values.
  VcdWriteOptions options;
  options.remarks = request.remarks;
  options.scalars = request.scalars;
  if (const int code = WriteBatchOutput(store, request.output, options, files, err);
      code != ConvertOk) {
    return code;
  }
  // The output is complete here. ConvertRefused then means that it lacks the refused lines or
  // values, which were reported on `err`.
  return refused ? ConvertRefused : ConvertOk;
}

}  // namespace

// Checks the extension itself for callers that have not done so; Convert has, and never meets this
// failure. The code is ConvertRefused here, not ConvertUsage.
int WriteBatchOutput(Store& store, const std::string& output, const VcdWriteOptions& options,
                     FileSystem& files, std::ostream& err) {
  const std::optional<Format> out = FormatOf(output);
  if (!out) return Failure(err, output, "the extension must be .HSI, .HSO or .VCD");
  std::unique_ptr<TextOutput> file = files.CreateText(output);
  if (!file) return Failure(err, output, "cannot create");
  store.CompactEvents();
  bool written = false;
  if (*out == Format::Vcd) {
    written = WriteVcdFile(store, *file, options);
  } else {
    written = WriteHsFile(store, *file, *out == Format::Hso ? FileKind::Hso : FileKind::Hsi);
  }
  // The order matters: a failed write skips Commit, so a partial output does not replace the old
  // file.
  if (!written || !file->Commit()) {
    return Failure(err, output, "write error; the file was left as it was");
  }
  return ConvertOk;
}

}  // namespace tamrix
