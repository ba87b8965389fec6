#include "view/time_entry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tamrix {
namespace {

constexpr std::int32_t Cursor = 5000;

struct Case {
  const char* text;
  TimeEntryKind kind;
  std::int32_t time;
};

constexpr auto T = TimeEntryKind::Time;
constexpr auto Bad = TimeEntryKind::Invalid;
constexpr auto Empty = TimeEntryKind::Empty;

const Case Cases[] = {
    // Whole microseconds, plain and grouped as the status panel shows them.
    {"9012", T, 9012},
    {"0", T, 0},
    {"  9012  ", T, 9012},
    {"9 012", T, 9012},
    {"99,000 000", T, 99000000},
    {"99000000", T, 99000000},
    {"99000001", Bad, 0},
    {"1 23", Bad, 0},
    {"1234 567", Bad, 0},
    {"12,34", Bad, 0},
    {"9012 ", T, 9012},
    // Units, in any case, with or without a blank before them.
    {"12us", T, 12},
    {"12 US", T, 12},
    {"9.012ms", T, 9012},
    {"9.012 ms", T, 9012},
    {"1.5s", T, 1500000},
    {"99s", T, 99000000},
    {"99.000001s", Bad, 0},
    {"0.000001s", T, 1},
    {"3ms", T, 3000},
    {"1.5us", Bad, 0},  // not a whole microsecond
    {"1.0us", T, 1},
    {"1.0000005s", Bad, 0},
    {"5ks", Bad, 0},
    {"5m", Bad, 0},
    {"5 s s", Bad, 0},
    {".5ms", Bad, 0},
    {"5.ms", Bad, 0},
    // The HSO time column, read as the file reader reads it.
    {"00,009 012.0", T, 9012},
    {"99,000 000.0", T, 99000000},
    {"99,000 001.0", Bad, 0},
    {"00,009 0x2.0", Bad, 0},
    // From the cursor.
    {"+104", T, Cursor + 104},
    {"-2ms", T, Cursor - 2000},
    {"-5000", T, 0},
    {"-5001", Bad, 0},
    {"+1.5 s", T, Cursor + 1500000},
    {"+98,995 000", T, 99000000},
    {"+98,995 001", Bad, 0},
    {"+-3", Bad, 0},
    {"+", Bad, 0},
    {"+00,000 001.0", T, Cursor + 1},
    // Neither a time nor empty.
    {"abc", Bad, 0},
    {"$10", Bad, 0},
    {"12345678901234", Bad, 0},
    {"99999999999s", Bad, 0},
    {"", Empty, 0},
    {"   ", Empty, 0},
};

TEST(TimeEntry, ReadsEveryForm) {
  for (const Case& c : Cases) {
    const TimeEntry entry = ReadTimeEntry(c.text, Cursor);
    EXPECT_EQ(entry.kind, c.kind) << '"' << c.text << '"';
    if (c.kind == T) {
      EXPECT_EQ(entry.time, c.time) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace tamrix
