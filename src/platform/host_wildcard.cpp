#include "platform/host_wildcard.h"

#include "platform/ascii.h"

namespace tamrix::host {
namespace {

struct NameParts {
  std::string_view name;
  std::string_view extension;
};

NameParts Split(std::string_view text) {
  auto dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

// One part against one part; iterative, so a pattern of many "*" cannot
// take exponential time.
bool MatchPart(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starText = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperCase(pattern[p]) == UpperCase(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  // The text is used up: what is left of the pattern may only match nothing.
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchDosPattern(std::string_view pattern, std::string_view fileName) {
  const NameParts want = Split(pattern);
  const NameParts have = Split(fileName);
  return MatchPart(want.name, have.name) && MatchPart(want.extension, have.extension);
}

}  // namespace tamrix::host
