// DOS wildcard patterns as the directory search applies them: the name and
// the extension (split at the last ".") are matched separately, without
// regard to case; "*" matches any run of characters, "?" one character or
// nothing at the end of its part. So "*.*" matches every file, "*" only
// files without extension, and "*.HS?" also "X.HS".
#pragma once

#include <string_view>

namespace tamrix::host {

bool MatchDosPattern(std::string_view pattern, std::string_view fileName);

}  // namespace tamrix::host
