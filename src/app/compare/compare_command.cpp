/*
 * Compares two recorded runs and prints the stretches in which their ports differ, tab-separated,
 * with a summary line after them. The options are checked against the file kinds first; then each
 * input is read into a GlobalState and Store of its own, CompareStores works out the stretches,
 * and the rest is formatting. Results go to `out` and problems to `err`, and the return value
 * tells equal, different and unusable input apart.
 */
#include "app/compare/compare_command.h"

#include <algorithm>
#include <memory>

#include "app/convert/convert.h"
#include "core/compare/compare_runs.h"
#include "core/conversions.h"
#include "core/global_state.h"
#include "core/store/store.h"
#include "core/tables.h"
#include "files/hs/hs_format.h"

namespace tamrix {

namespace {

// One run read; nothing when it could not be read (the message is out).
struct ReadRun {
  // Must stay declared before the store, which is built with g.OutOfMemory: members are destroyed
  // in reverse order, so g outlives it.
  GlobalState g;
  std::unique_ptr<Store> store;
};

// A refused line does not fail the read. Its message is on `err` and the run is compared without
// it, so the flag stays local.
bool Read(const BatchInput& input, FileSystem& files, Heap& heap, std::ostream& err, ReadRun& run) {
  FillMessageTable(run.g.Messages);
  run.store = std::make_unique<Store>(heap, run.g.OutOfMemory);
  bool refused = false;
  if (ReadBatchInput(input, run.g, *run.store, files, err, refused) != ConvertOk) return false;
  run.store->CompactEvents();
  return true;
}

std::string Time(std::int32_t time) {
  std::string text;
  AppendHsoTime(text, time);
  return text;
}

// Looks in a first, then in b, and passes over records of the port that carry no user name. The
// "-" keeps the column filled.
std::string UserName(Store& a, Store& b, const std::string& port) {
  for (Store* s : {&a, &b}) {
    for (int i = 0; i < s->PortCount(); ++i) {
      const PortRecord& p = s->PortAt(i);
      if (p.Name == port && !p.UserName.empty()) return p.UserName;
    }
  }
  return "-";
}

// An empty store leaves MaxTime. Otherwise the event with the highest index stands for the end,
// which relies on events being kept in time order.
std::int32_t LastTime(const ReadRun& run) {
  const Store& s = *run.store;
  std::int32_t last = run.g.MaxTime;
  if (s.EventCount() > 0) last = std::max(last, s.EventTime(s.EventCount() - 1));
  return last;
}

}  // namespace

// Appends to `ports` in the order given and drops repeats: "1,P3,02,p3" gives 01, 03, 02. On
// false, the names accepted before the bad item remain in the vector.
bool ParsePortList(std::string_view text, std::vector<std::string>& ports) {
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (!item.empty() && (item[0] == 'P' || item[0] == 'p')) item.remove_prefix(1);
    const WordResult value = HexToNumber(item);
    // At most two hexadecimal digits keep the value within FF, so the cast below loses nothing. A
    // lone "P" is empty by now and is refused.
    if (item.empty() || item.size() > 2 || value.errorPosition != 0) return false;
    const std::string name = ByteToHex(static_cast<std::uint8_t>(value.value));
    if (std::find(ports.begin(), ports.end(), name) == ports.end()) ports.push_back(name);
  }
  return !ports.empty();
}

int RunComparison(const CompareRequest& request, FileSystem& files, Heap& heap, std::ostream& out,
                  std::ostream& err) {
  for (const std::string& name : {request.a, request.b}) {
    if (!IsBatchFormat(name)) {
      err << "tamrix: " << name << ": the extension must be .HSI, .HSO or .VCD\n";
      return CompareUsage;
    }
  }
  if (request.runA > 0 && !IsHsoName(request.a)) {
    err << "tamrix: --run needs an HSO file A\n";
    return CompareUsage;
  }
  // With --run 3 and no --run-b, B is read at run 3 too. The check below tests the request and not
  // this value, so an inherited run is no error when B is HSI or VCD; the read of B then passes 0.
  const int runB = request.runB > 0 ? request.runB : request.runA;
  if (request.runB > 0 && !IsHsoName(request.b)) {
    err << "tamrix: --run-b needs an HSO file B\n";
    return CompareUsage;
  }
  if (!request.maps.empty() && !IsVcdName(request.a) && !IsVcdName(request.b)) {
    err << "tamrix: --map needs a VCD file\n";
    return CompareUsage;
  }
  ReadRun a;
  ReadRun b;
  const auto mapsFor = [&](const std::string& name) {
    return IsVcdName(name) ? request.maps : std::vector<VcdPortMap>();
  };
  if (!Read({request.a, request.runA, mapsFor(request.a)}, files, heap, err, a))
    return CompareUsage;
  if (!Read({request.b, IsHsoName(request.b) ? runB : 0, mapsFor(request.b)}, files, heap, err,
            b)) {
    return CompareUsage;
  }

  CompareOptions options;
  options.toleranceUs = request.toleranceUs;
  options.ports = request.ports;
  // The later end of the two runs, so a run that stops early is still compared up to the end of
  // the longer one.
  options.endTime = std::max(LastTime(a), LastTime(b));
  const CompareResult result = CompareStores(*a.store, *b.store, options);

  // The limit cuts the list but not the count: 250 stretches with a limit of 100 print 100 lines,
  // then "250 stretches differ (100 listed)".
  const std::size_t listed =
      std::min<std::size_t>(result.stretches.size(), static_cast<std::size_t>(request.maxDiffs));
  for (std::size_t i = 0; i < listed; ++i) {
    const DiffStretch& d = result.stretches[i];
    out << Time(d.start) << '\t' << Time(d.end) << "\tP" << d.port << '\t'
        << UserName(*a.store, *b.store, d.port) << '\t' << ByteToHex(d.a) << '\t' << ByteToHex(d.b)
        << '\n';
  }
  if (result.stretches.empty()) {
    out << "# equal: no difference up to " << Time(options.endTime) << '\n';
    return CompareEqual;
  }
  out << "# " << result.stretches.size()
      << (result.stretches.size() == 1 ? " stretch differs" : " stretches differ");
  if (listed < result.stretches.size()) out << " (" << listed << " listed)";
  out << "; ports:";
  for (const std::string& port : result.portsThatDiffer) out << " P" << port;
  out << "; first at " << Time(result.stretches.front().start) << '\n';
  return CompareDiffer;
}

}  // namespace tamrix
