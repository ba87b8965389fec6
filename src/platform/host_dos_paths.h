// DOS file names on the Linux file system: "\" is a separator, a leading
// drive ("C:") is dropped, and every path component is looked up without
// regard to case, since the program upper-cases everything the user types.
#pragma once

#include <string>
#include <string_view>

namespace tamrix::host {

// Separators as "/", the drive prefix removed. The rest stays as typed.
std::string ToHostSyntax(std::string_view dosName);

// The part after the last "/" of a name in host syntax.
std::string_view LastComponent(std::string_view hostPath);

// The part before the last "/" (with that "/"), "" when there is none.
std::string_view DirectoryPart(std::string_view hostPath);

// ASCII letters compared without case, everything else byte by byte.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The host path of a DOS name: every component resolved against the
// directory it lives in, an exact match first, else the first name in byte
// order that differs only in case. A component without a match (and all
// after it) stays as given, so a new file is created under the name typed.
std::string ResolvePath(std::string_view dosName);

// The same for a name already in host syntax.
std::string ResolveHostPath(std::string_view path);

}  // namespace tamrix::host
