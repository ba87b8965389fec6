/*
 * Builds a VcdHeader from the words of a VcdLexer, up to and including the $end of
 * $enddefinitions, and offers queries on the result. ReadVcdHeader dispatches on each keyword, and
 * SkipToEnd consumes the body of a section, so the lexer always stands just behind a $end when the
 * next keyword is read. Signals, scopes and codes refer to each other by index into the header's
 * vectors. Once filled, the header lets VcdPathIs and DescribeSignal rebuild a signal's path by
 * walking the scope parents.
 */
#include "files/vcd/vcd_header.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "core/quoted_input.h"
#include "files/vcd/vcd_format.h"

namespace tamrix {
namespace {

// Skips words up to and including $end; the words between them joined by
// blanks go to `text` when it is given.
bool SkipToEnd(VcdLexer& lexer, std::string_view keyword, std::string* text, VcdError& error) {
  std::string_view word;
  // Taken before any further word is read, so a missing $end is reported where the section began
  // and not at the end of the file.
  const std::int64_t line = lexer.Line();
  for (;;) {
    const VcdLex lex = lexer.Next(word);
    if (lex != VcdLex::Word) {
      error = {line, std::string(keyword) + " without $end"};
      // A failed read has no line of its own; a word that is too long counts as a missing $end.
      if (lex == VcdLex::ReadError) error = {0, "read error"};
      return false;
    }
    if (word == "$end") return true;
    if (text) {
      // Text that is already there is extended: ReadComment relies on this to put its first word
      // in front, and a second $version is appended to the first.
      if (!text->empty()) *text += ' ';
      text->append(word);
    }
  }
}

// Every type not named here counts as Bits, unknown ones too, and so must have a width above 0 in
// ReadVar.
VcdVarKind KindOfType(std::string_view type) {
  if (type == "real" || type == "realtime" || type == "shortreal") return VcdVarKind::Real;
  if (type == "string") return VcdVarKind::String;
  return VcdVarKind::Bits;
}

// Reads the rest of a $var whose keyword was just consumed. The header is changed only after all
// checks have passed, so a refused definition leaves no half-entered signal or code.
bool ReadVar(VcdLexer& lexer, VcdHeader& header, int scope,
             std::unordered_map<std::string, int>& codeIndex, VcdError& error) {
  const std::int64_t line = lexer.Line();
  std::string text;
  if (!SkipToEnd(lexer, "$var", &text, error)) return false;
  // type, size, code, reference and perhaps a range, split by blanks.
  std::vector<std::string_view> parts;
  // SkipToEnd joined the words by single blanks, so no part is empty. The parts are views into
  // `text`, which must stay unchanged while they are used.
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    parts.push_back(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  }
  if (parts.size() < 4) {
    error = {line, "$var needs a type, a size, an identifier code and a name"};
    return false;
  }
  VcdSignal signal;
  signal.type = std::string(parts[0]);
  signal.kind = KindOfType(parts[0]);
  int width = 0;
  const auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), width);
  // The whole word must be a number: "8x" stops before its end, "-1" is below 0, and a value too
  // large for int sets ec.
  if (ec != std::errc{} || end != parts[1].data() + parts[1].size() || width < 0) {
    error = {line, "$var size \"" + QuotedInput(parts[1]) + "\" is not a number"};
    return false;
  }
  // Real and string variables may have size 0.
  if (width == 0 && signal.kind == VcdVarKind::Bits) {
    error = {line, "$var size 0"};
    return false;
  }
  signal.width = width;
  signal.reference = std::string(parts[3]);
  // A range split by blanks is closed up again: "[7", ":", "0]" becomes "[7:0]".
  for (std::size_t i = 4; i < parts.size(); ++i) signal.range += parts[i];
  // A range written onto the name: "data[7:0]".
  if (signal.range.empty()) {
    const std::size_t bracket = signal.reference.find('[');
    // "data[7:0]" has its bracket at 4 and becomes "data" and "[7:0]". A name that starts with the
    // bracket stays whole, as its reference would otherwise be empty.
    if (bracket != std::string::npos && bracket > 0 && signal.reference.back() == ']') {
      signal.range = signal.reference.substr(bracket);
      signal.reference.resize(bracket);
    }
  }
  signal.scope = scope;
  const std::string code(parts[2]);
  // A code gets the next index on its first use and keeps it: "!", "#", "!" give 0, 1, 0. `codes`
  // and `signalsOfCode` grow together, so one index serves both.
  auto [found, added] = codeIndex.try_emplace(code, static_cast<int>(header.codes.size()));
  if (added) {
    header.codes.push_back(code);
    header.signalsOfCode.emplace_back();
  }
  signal.code = found->second;
  // The size before the push_back below is the index this signal will get, so the two steps must
  // keep this order.
  header.signalsOfCode[static_cast<std::size_t>(signal.code)].push_back(
      static_cast<int>(header.signals.size()));
  header.signals.push_back(std::move(signal));
  return true;
}

// A comment of this program's names is kept; any other is skipped.
bool ReadComment(VcdLexer& lexer, VcdHeader& header, VcdError& error) {
  const std::int64_t line = lexer.Line();
  std::string_view word;
  const VcdLex lex = lexer.Next(word);
  if (lex == VcdLex::Word && word == "$end") return true;
  if (lex != VcdLex::Word) {
    error = {line, "$comment without $end"};
    if (lex == VcdLex::ReadError) error = {0, "read error"};
    return false;
  }
  if (word != VcdVersionMark) return SkipToEnd(lexer, "$comment", nullptr, error);
  // The words joined by blanks, the first one too.
  std::string text(word);
  if (!SkipToEnd(lexer, "$comment", &text, error)) return false;
  std::vector<VcdPortNames> names;
  // Only the first comment that parses counts. Parsing goes into a local vector, so a failed
  // attempt leaves the header's names alone.
  if (!header.hasNames && ParseVcdNamesComment(text, names)) {
    header.hasNames = true;
    header.names = std::move(names);
  }
  return true;
}

}  // namespace

bool VcdHeader::OwnLayout() const { return std::string_view(version).starts_with(VcdVersionMark); }

bool ParseVcdTimescale(std::string_view text, VcdTimescale& scale) {
  // Without blanks "10 us" and "10us" are the same text, which then splits behind its leading
  // digits.
  std::string compact;
  for (char c : text) {
    if (c != ' ') compact += c;
  }
  std::size_t digits = 0;
  while (digits < compact.size() && compact[digits] >= '0' && compact[digits] <= '9') ++digits;
  const std::string_view number = std::string_view(compact).substr(0, digits);
  const std::string_view unit = std::string_view(compact).substr(digits);
  std::uint64_t magnitude = 0;
  if (number == "1") {
    magnitude = 1;
  } else if (number == "10") {
    magnitude = 10;
  } else if (number == "100") {
    magnitude = 100;
  } else {
    return false;
  }
  // Microseconds per unit as a fraction.
  std::uint64_t numerator = 1, denominator = 1;
  if (unit == "s") {
    numerator = 1000000;
  } else if (unit == "ms") {
    numerator = 1000;
  } else if (unit == "us") {
  } else if (unit == "ns") {
    denominator = 1000;
  } else if (unit == "ps") {
    denominator = 1000000;
  } else if (unit == "fs") {
    denominator = 1000000000;
  } else {
    return false;
  }
  numerator *= magnitude;
  // Shortens the fraction by tens, which is enough because the denominator is a power of ten: "100
  // ps" is 100/1000000 and becomes 1/10000.
  while (denominator > 1 && numerator % 10 == 0) {
    numerator /= 10;
    denominator /= 10;
  }
  scale = {numerator, denominator};
  return true;
}

bool ReadVcdHeader(VcdLexer& lexer, VcdHeader& header, VcdError& error) {
  header = VcdHeader{};
  std::unordered_map<std::string, int> codeIndex;
  // Index of the innermost open scope; -1 while none is open.
  int scope = -1;
  std::string_view word;
  for (;;) {
    const VcdLex lex = lexer.Next(word);
    if (lex == VcdLex::ReadError) {
      error = {0, "read error"};
      return false;
    }
    if (lex == VcdLex::TooLong) {
      error = {lexer.Line(), "a word longer than 16 MiB: this is no VCD file"};
      return false;
    }
    if (lex == VcdLex::End) {
      error = {lexer.Line(), "the file ends before $enddefinitions"};
      return false;
    }
    // Kept now because reading the section moves lexer.Line() on.
    const std::int64_t line = lexer.Line();
    if (word == "$enddefinitions") {
      return SkipToEnd(lexer, "$enddefinitions", nullptr, error);
    } else if (word == "$var") {
      if (!ReadVar(lexer, header, scope, codeIndex, error)) return false;
    } else if (word == "$scope") {
      std::string text;
      if (!SkipToEnd(lexer, "$scope", &text, error)) return false;
      // "module top": the name is the last word.
      const std::size_t blank = text.rfind(' ');
      // The parent is always an earlier entry, so every walk along the parents ends at -1.
      header.scopes.push_back({blank == std::string::npos ? text : text.substr(blank + 1), scope});
      scope = static_cast<int>(header.scopes.size()) - 1;
    } else if (word == "$upscope") {
      if (!SkipToEnd(lexer, "$upscope", nullptr, error)) return false;
      if (scope < 0) {
        error = {line, "$upscope without $scope"};
        return false;
      }
      // Closing a scope only steps back to its parent; the entry stays, since signals hold its
      // index.
      scope = header.scopes[static_cast<std::size_t>(scope)].parent;
    } else if (word == "$timescale") {
      std::string text;
      if (!SkipToEnd(lexer, "$timescale", &text, error)) return false;
      if (!ParseVcdTimescale(text, header.timescale)) {
        error = {line, "$timescale \"" + QuotedInput(text) +
                           "\" is not 1, 10 or 100 of s, ms, us, ns, ps or fs"};
        return false;
      }
    } else if (word == "$version") {
      if (!SkipToEnd(lexer, "$version", &header.version, error)) return false;
    } else if (word == "$comment") {
      if (!ReadComment(lexer, header, error)) return false;
    } else if (!word.empty() && word[0] == '$') {
      // $date and the keywords of other writers: skipped whole.
      const std::string keyword = QuotedInput(word);
      // `keyword` has to be a copy: `word` becomes invalid with the next word read, but an error
      // message still needs it.
      if (!SkipToEnd(lexer, keyword, nullptr, error)) return false;
    } else {
      error = {line, "\"" + QuotedInput(word) +
                         "\" before $enddefinitions (a VCD file begins with its definitions)"};
      return false;
    }
  }
}

bool VcdPathIs(const VcdHeader& header, const VcdSignal& signal, std::string_view name) {
  // From the end: each scope takes at least its ".", so that the walk
  // ends within the length of the name however deep the scopes go.
  if (!name.ends_with(signal.reference)) return false;
  // "top.dut.p1" loses "p1", then "." and "dut", then "." and "top"; it matches only if nothing is
  // left once the top is reached.
  name.remove_suffix(signal.reference.size());
  for (int s = signal.scope; s >= 0; s = header.scopes[static_cast<std::size_t>(s)].parent) {
    const std::string& scope = header.scopes[static_cast<std::size_t>(s)].name;
    if (!name.ends_with('.')) return false;
    name.remove_suffix(1);
    if (!name.ends_with(scope)) return false;
    name.remove_suffix(scope.size());
  }
  return name.empty();
}

std::string DescribeSignal(const VcdHeader& header, const VcdSignal& signal) {
  // The reference and as many of the scopes above it as are shown whole;
  // "..." stands for the rest, or for the start of a reference that is
  // longer on its own.
  std::vector<std::string_view> parts{signal.reference};
  std::size_t length = signal.reference.size();
  int s = signal.scope;
  for (; s >= 0; s = header.scopes[static_cast<std::size_t>(s)].parent) {
    const std::string& scope = header.scopes[static_cast<std::size_t>(s)].name;
    // The 1 is for the joining "."; leaving the loop here keeps s at 0 or above, which later tells
    // that scopes were left out.
    if (length + 1 + scope.size() > VcdPathShown) break;
    parts.push_back(scope);
    length += 1 + scope.size();
  }
  std::string path;
  // The parts run from the reference outwards, so they are joined from the back.
  for (std::size_t i = parts.size(); i-- > 0;) {
    path += parts[i];
    if (i > 0) path += '.';
  }
  std::string text;
  if (s >= 0 || path.size() > VcdPathShown) {
    text = QuotedInputCut;
    // Cuts only a reference that is too long by itself: of 130 bytes the first 10 go. When scopes
    // were left out the path already fits and nothing is erased.
    path.erase(0, path.size() - std::min(path.size(), VcdPathShown));
  }
  text += QuotedInput(path, VcdPathShown);
  if (!signal.range.empty()) text += " " + QuotedInput(signal.range);
  text += " (" + QuotedInput(signal.type);
  if (signal.kind == VcdVarKind::Bits) {
    text += ", " + std::to_string(signal.width) + (signal.width == 1 ? " bit" : " bits");
  }
  text += ")";
  return text;
}

}  // namespace tamrix
