// Lines of HSI and HSO files of every shape, for the tests that read many
// generated files two ways and compare the results.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "../../../tools/gen_hs/hs_generator.h"
#include "core/conversions.h"
#include "files/hs/hs_format.h"

namespace tamrix::testing {

// An HSO interrupt line at `time`.
inline std::string InterruptLine(std::int32_t time, std::string_view gap = "\t") {
  std::string line;
  gen::AppendInterruptLine(line, time, gap);
  return line;
}

// One event line of the plain shape a simulator writes (gen::AppendEventLine).
inline std::string EventLine(FileKind kind, std::int32_t time, int port, int bit, int value,
                             std::string_view remark = {}, std::string_view gap = "\t") {
  std::string line;
  gen::AppendEventLine(line, kind == FileKind::Hso, time, port, bit, value, remark, gap);
  return line;
}

// Lines of every shape: mostly good event lines with blanks or tabs
// between the fields, and among them the broken and unusual ones.
class LineMaker {
 public:
  // The draws all come from one engine, so with the same build a seed and kind give the same lines
  // again. Adding, removing or moving a draw changes what follows it.
  LineMaker(std::uint32_t seed, FileKind kind) : random_(seed), hso_(kind == FileKind::Hso) {}

  // Resets only the time, to 0 or in one file of five to 0 up to 1999. The engine runs on, so
  // successive files from one maker differ.
  void StartFile() { time_ = Chance(20) ? Pick(2000) : 0; }

  // A reset line (HSO) at the time of the lines so far.
  std::string ResetLine() {
    std::string line;
    AppendHsoTime(line, std::clamp(time_, 0, 99999999));
    return line + Separator() + (Chance(50) ? "RESET" : "reset") + Junk();
  }

  // One roll of 0 to 999 picks the shape by rising limits: below 30 a comment, below 70 a user
  // name, and from 220 on, 78 percent, an event line. The first three shapes return before Time()
  // is called and so leave the running time alone; the others may advance it. A new shape must fit
  // between two limits, or it takes its share from its neighbours.
  std::string Next() {
    std::string line;
    if (Chance(3)) line += Chance(50) ? std::string(1 + Pick(3), ' ') : "\t";
    const int kind = Pick(1000);
    if (kind < 30) return line + Comment();
    if (kind < 70) return line + UserName();
    if (kind < 90) return line + std::string(Pick(4), Chance(50) ? ' ' : '\t');
    line += Time();
    if (kind < 95) return line;  // the time alone
    // Three in a hundred HSO lines run straight on behind the time column; HSI lines get a
    // separator here every time.
    if (!hso_ || !Chance(3)) line += Separator();
    if (kind < 150) return line + Interrupt();
    if (kind < 154) return line + (Chance(50) ? "RESET" : "reset") + Junk();
    if (kind < 190) return line + (Chance(70) ? "SI" : "si") + Separator() + Remark();
    if (kind < 210) return line + Junk();
    if (kind < 220) return line + std::string(240 + Pick(40), 'q');
    // PortField sets this and Value reads it, so that a port with a bit mostly gets 0 or 1 and a
    // whole port gets hex digits.
    bool pin = false;
    line += PortField(pin);
    if (Chance(2)) return line;  // the value missing
    line += Separator();
    line += Value(pin);
    if (Chance(50)) line += Separator() + Remark();
    if (Chance(5)) line += std::string(1 + Pick(3), Chance(50) ? ' ' : '\t');
    return line;
  }

 private:
  // Gives 0 to n - 1, both included; n must be at least 1, or the distribution has an empty range.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Pick(100) < percent; }
  char OneOf(std::string_view chars) {
    return chars[static_cast<std::size_t>(Pick(static_cast<int>(chars.size())))];
  }
  // A character repeated in `chars` is drawn more often, which is how the callers weight good
  // characters against bad ones.
  std::string Text(std::string_view chars, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += OneOf(chars);
    return text;
  }

  std::string Separator() {
    if (Chance(1)) return std::string(20 + Pick(15), '\t');  // far towards the cut
    // Pick(1) is always 0, so four in five of these are one character long and the rest one to
    // four.
    return Text(Chance(60) ? "\t" : " \t", 1 + Pick(Chance(80) ? 1 : 4));
  }

  // Times that are out of order or too large are returned without being stored, so the next line
  // goes on from the last good one. With time_ at 5000 a roll of 2 gives 4000 to 4999, and the
  // following step still starts at 5000.
  std::int32_t NextTime() {
    const int roll = Pick(100);
    if (roll < 4) return time_ - 1 - Pick(1000);  // earlier than the previous line
    if (roll < 6) return MaxFileTime + 1 + Pick(1000);
    if (roll < 7) return 123456789;
    // The largest time is good, but all after it in the file are not.
    if (Pick(1000) == 0) return MaxFileTime;
    // A step of 0 puts several events at the same time.
    time_ += Chance(20) ? 0 : Pick(3000);
    return time_;
  }

  std::string Time() {
    const std::int32_t time = NextTime();
    std::string text;
    if (!hso_) {
      text = std::to_string(time);
      // The ranges of the roll do not overlap, so a time gets at most one change and 92 in 100
      // stay plain.
      const int roll = Pick(100);
      if (roll < 3) text = std::string(1 + Pick(3), '0') + text;
      if (roll >= 3 && roll < 5) text = "+" + text;
      if (roll >= 5 && roll < 7) text += OneOf("x.;");
      // The hex number replaces the time and has no relation to time_, which may already have
      // moved on.
      if (roll >= 7 && roll < 8) text = "$" + Text("0123456789abcdefABCDEF", 1 + Pick(5));
      return text;
    }
    // The column holds eight digits.
    AppendHsoTime(text, std::clamp(time, 0, 99999999));
    const int roll = Pick(100);
    if (roll < 5) {
      // Right-aligned digits behind blanks.
      for (std::size_t i = 0; i < 10 && (text[i] == '0' || text[i] == ',' || text[i] == ' '); ++i) {
        // Stops at the first digit other than 0: "00,000 250.0" becomes seven blanks and "250.0",
        // still twelve characters wide.
        text[i] = ' ';
      }
    } else if (roll < 10) {
      // The index goes up to 11, so the column must be twelve characters long here.
      text[static_cast<std::size_t>(Pick(12))] = OneOf("\t;aZ+-$x ");
    } else if (roll < 12) {
      text.resize(static_cast<std::size_t>(Pick(12)));
    } else if (roll < 13) {
      text[0] = '-';
    }
    return text;
  }

  std::string PortField(bool& pin) {
    std::string field(1, Chance(80) ? 'P' : 'p');
    const int digits = Chance(90) ? 1 + Pick(2) : Pick(6);
    // All digits but the last are 0, giving fields like P3, P03 or P0003. In the last place 0 to 3
    // take 16 of the 19 characters.
    for (int i = 0; i < digits; ++i) field += i + 1 < digits ? '0' : OneOf("01230123012301234aG");
    pin = Chance(35);
    if (pin) {
      field += '.';
      if (Chance(95)) field += OneOf("012345670123456789x");
      if (Chance(3)) field += OneOf("0.1");
    }
    if (Chance(2))
      field.insert(static_cast<std::size_t>(Pick(static_cast<int>(field.size()))), 1, OneOf(";.Q"));
    if (Chance(1)) field[0] = OneOf("Q;1");
    return field;
  }

  std::string Value(bool pin) {
    std::string value;
    if (pin && Chance(95)) {
      value = OneOf("01");
    } else {
      // One or two digits, or three in 3 percent of the cases.
      value = Text("0123456789abcdefABCDEF", 1 + (Chance(97) ? Pick(2) : 2));
    }
    if (Chance(3)) value += OneOf(";gx.2");
    if (Chance(1)) value = OneOf(";G");
    return value;
  }

  std::string Remark() {
    std::string remark;
    const int roll = Pick(100);
    if (roll < 70) {
      remark = ";";
    } else if (roll < 80) {
      remark = "; ";
    }
    const int length = Chance(5) ? 200 + Pick(60) : Pick(24);
    remark += Text(Chance(85) ? "abcKEY SCAN019-._" : "abc \t;;\xE9\x7F\r", length);
    return remark;
  }

  std::string Interrupt() {
    std::string text = Chance(50) ? "Interrupt" : (Chance(50) ? "INTERRUPT" : "interrupted");
    // Each of the three spellings has at least nine letters, so the index is in range and the x
    // falls within the first nine.
    if (Chance(10)) text[static_cast<std::size_t>(Pick(9))] = 'x';
    if (Chance(10)) text += Separator() + Remark();
    return text;
  }

  std::string Comment() {
    return Chance(50) ? ";" + Text("abc \t;", Pick(20)) : "; @P1 not a name";
  }

  std::string UserName() {
    std::string line = Chance(80) ? ";@P" : ";@p";
    line += Text("0123012345aG.", 1 + Pick(4));
    if (Chance(40)) line += "." + std::string(1, OneOf("0123456789"));
    if (Chance(90)) line += Separator() + Text("abcMOTOR \t;", Pick(10));
    return line;
  }

  std::string Junk() {
    return Chance(50) ? std::string() : Separator() + Text("abc01 \t;P.", 1 + Pick(12));
  }

  std::mt19937 random_;
  bool hso_;
  // The latest time given out in order; it does not go down until StartFile.
  std::int32_t time_ = 0;
};

}  // namespace tamrix::testing
