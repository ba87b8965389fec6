// Pieces of the HSI/HSO text format shared by the reader, the writer and the
// Load and Save commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamrix {

enum class FileKind { Hsi, Hso };

// The kind from the three characters after the first "." of the name part;
// false (the caller reports Msg::InvalidFileName) when they are neither HSI
// nor HSO.
bool FileKindOf(std::string_view name, FileKind& kind);

// The fixed time field of HSO lines: "dd,ddd ddd.d".
inline constexpr std::size_t HsoTimeColumn = 12;
// A port field is examined by its first six characters.
inline constexpr std::size_t PortFieldLength = 6;
// Of a value field the first ten characters are looked at.
inline constexpr std::size_t ValueFieldLength = 10;
// Of a user-name line's port number the first four characters.
inline constexpr std::size_t UserPortTextLength = 4;
inline constexpr std::int32_t MaxFileTime = 99000000;

inline constexpr std::string_view ResetRemark = "Program RESET";
inline constexpr std::string_view SerialInputPrefix = "P3.0 0 ;serial input";
inline constexpr std::string_view InterruptKeyword = "INTERRUPT";
inline constexpr std::string_view InterruptText = "Interrupt";

// The prompt of the Load and Save dialogs (the blanks widen the entry box).
inline constexpr std::string_view FileNamePrompt =
    "Enter file name of HSI/HSO file:                   ";
inline constexpr int FileNameInputLength = 50;

// Appends the time in decimal without leading zeros.
void AppendDecimalTime(std::string& out, std::int32_t time);
// Appends the HSO time column: eight digits with leading zeros, "," after
// the second, a blank after the fifth, and ".0".
void AppendHsoTime(std::string& out, std::int32_t time);
// The same column for the times from 0 to 99,999,999 (every time of a
// file), in place at out[0..12); false leaves out untouched for the others.
bool PutHsoColumn(char* out, std::int32_t time);

// The name part of a name: what follows the last "\", "/" or ":".
std::string_view NamePart(std::string_view name);

// The name holds a DOS wildcard.
inline bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace tamrix
