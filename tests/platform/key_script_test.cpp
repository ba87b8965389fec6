/*
 * Checks ParseKeyScript. Valid scripts are parsed, turned into one line of short words by Describe
 * and compared with the expected line, so a mismatch shows up as readable text. Malformed scripts
 * must give no result and a text that tells the error.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace {

// One word per item: "k65" a key, "x75" an extended key, "a:" in front of a
// key typed ahead, "shot:PATH" a screenshot, "click:X,Y" a click, "up" and
// "down" a notch of the wheel ("ctrl-up", "ctrl-down" with Ctrl held).
std::string Describe(const KeyScript& script) {
  std::string text;
  for (const ScriptItem& item : script.items) {
    if (!text.empty()) text += ' ';
    // A shot is written without looking at its mark, since the parser refuses {Ahead} in front of
    // one.
    if (item.kind == ScriptItem::Kind::Shot) {
      text += "shot:" + item.path;
      continue;
    }
    if (item.ahead) text += "a:";
    if (item.kind == ScriptItem::Kind::Mouse) {
      const MouseAction& m = item.mouse;
      if (m.kind == MouseAction::Kind::Click) {
        text += "click:" + std::to_string(m.x) + "," + std::to_string(m.y);
      } else {
        text += std::string(m.ctrl ? "ctrl-" : "") + (m.up ? "up" : "down");
      }
      continue;
    }
    text += (item.extended ? "x" : "k") + std::to_string(item.code);
  }
  return text;
}

// A script and the words that Describe must give for it.
struct ParseCase {
  const char* script;
  const char* items;
};

TEST(KeyScriptTest, ParsesCharactersNamedKeysAndMarks) {
  // A doubled brace stands for one brace and what follows is plain text, so "{{Up}" gives the four
  // keys 123, 85, 112 and 125. A wheel count becomes single notches, down when positive and up
  // when negative: "{Wheel -2}" gives "up up". With {Ahead} in front of "{Wheel 2}" the first
  // notch alone is marked. Bytes above 127 keep their unsigned value, such as 228 for E4.
  const ParseCase cases[] = {
      {"", ""},
      {"aZ 0+", "k97 k90 k32 k48 k43"},
      {"{Enter}{Esc}{Tab}{Backspace}{CtrlY}", "k13 k27 k9 k8 k25"},
      {"{ShiftTab}{Left}{Right}{Up}{Down}{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
       "x15 x75 x77 x72 x80 x71 x79 x73 x81 x82 x83"},
      {"{CtrlLeft}{CtrlRight}{CtrlHome}{CtrlEnd}{CtrlPgUp}{CtrlPgDn}",
       "x115 x116 x119 x117 x132 x118"},
      {"{F1}{F2}{F3}{F4}{F5}{F6}{F7}{F8}{F9}{F10}", "x59 x60 x61 x62 x63 x64 x65 x66 x67 x68"},
      {"{{", "k123"},
      {"{{Up}", "k123 k85 k112 k125"},
      {"}", "k125"},
      {"\xE4\xFF", "k228 k255"},
      {"{Ahead}x{Right}", "a:k120 x77"},
      {"{Ahead}{Right}{Ahead}{{", "a:x77 a:k123"},
      {"{Shot a.png}q", "shot:a.png k113"},
      {"{Shot  out dir/x.png }", "shot:out dir/x.png"},
      {"h{Shot one.png}{Shot two.png}", "k104 shot:one.png shot:two.png"},
      {"{Click 0,0}{Click 639,349}{Click  95 , 40 }", "click:0,0 click:639,349 click:95,40"},
      {"{Wheel 1}{Wheel -2}", "down up up"},
      {"{CtrlWheel 2}{CtrlWheel -1}x", "ctrl-down ctrl-down ctrl-up k120"},
      {"{Ahead}{Click 1,2}{Ahead}{Wheel 2}", "a:click:1,2 a:down down"},
  };
  for (const ParseCase& c : cases) {
    std::string error;
    auto script = ParseKeyScript(c.script, error);
    // Must stop the test on failure, as the next line reads the result.
    ASSERT_TRUE(script.has_value()) << c.script << ": " << error;
    EXPECT_EQ(Describe(*script), c.items) << c.script;
  }
}

TEST(KeyScriptTest, RejectsMalformedScripts) {
  using namespace std::string_literals;
  // Names are case-sensitive, and {Ahead} needs a key or mouse action behind it. Clicks must lie
  // within 0..639 and 0..349, and wheel counts are whole numbers other than 0, with 1001 too many
  // in either direction.
  const std::string cases[] = {
      "{Nope}",
      "a{Enter",
      "{",
      "{}",
      "{enter}",
      "{F0}",
      "{F11}",
      "x{Ahead}",
      "{Ahead}",
      "{Ahead}{Shot a.png}x",
      "{Shot}",
      "{Shot   }",
      "{Shota.png}",
      "{Click}",
      "{Click 10}",
      "{Click 640,0}",
      "{Click 0,350}",
      "{Click -1,5}",
      "{Click 1,2,3}",
      "{Click x,y}",
      "{Wheel}",
      "{Wheel 0}",
      "{Wheel 1001}",
      "{CtrlWheel -1001}",
      "{Wheel 1.5}",
      "{Wheel +1}",
      "{wheel 1}",
      // A NUL would make the key after it an extended code.
      "a\0b"s,
  };
  for (const std::string& text : cases) {
    std::string error;
    EXPECT_FALSE(ParseKeyScript(text, error).has_value()) << text;
    // A refusal without a text would leave the user with no reason.
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(KeyScriptTest, ErrorNamesTheUnknownKey) {
  std::string error;
  ASSERT_FALSE(ParseKeyScript("ab{Nope}", error).has_value());
  EXPECT_NE(error.find("Nope"), std::string::npos) << error;
}

}  // namespace
}  // namespace tamrix
