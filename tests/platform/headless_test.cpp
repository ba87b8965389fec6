/*
 * Runs ScriptKeyboard on short scripts and checks what its ways of reading return. ReadKey waits
 * and drops keys marked {Ahead}, ReadNext takes the next byte whatever its mark, and PollKey sees
 * a key only if it is marked. Reads use up the script, so the order of the calls in a test is part
 * of what it checks. Screenshots go to a callback that collects their paths, and close requests
 * come from RequestClose or from a signal.
 */
#include "platform/headless.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/close_request.h"

namespace tamrix {
namespace {

// Parses a script that is expected to be valid. A parse error is recorded as a test failure and an
// empty script takes its place, so the test goes on and its first waiting read throws
// ScriptExhausted.
KeyScript Script(std::string_view text) {
  std::string error;
  auto script = ParseKeyScript(text, error);
  if (!script) ADD_FAILURE() << text << ": " << error;
  return script.value_or(KeyScript{});
}

TEST(ScriptKeyboardTest, WaitingReadDropsKeysTypedAhead) {
  ScriptKeyboard keyboard(Script("{Ahead}a{Ahead}{Left}b{Ahead}c"));
  EXPECT_EQ(keyboard.ReadKey(), 'b');
  // The c typed ahead is still there, so the script is not exhausted yet. The next waiting read
  // drops it, finds no key behind it and throws.
  EXPECT_FALSE(keyboard.Exhausted());
  EXPECT_THROW(keyboard.ReadKey(), ScriptExhausted);
  EXPECT_TRUE(keyboard.Exhausted());
}

TEST(ScriptKeyboardTest, ExtendedKeyIsZeroThenItsCode) {
  ScriptKeyboard keyboard(Script("{Right}{CtrlPgUp}"));
  Key first = ReadWholeKey(keyboard);
  EXPECT_TRUE(first.extended);
  EXPECT_EQ(first.code, ExtendedKey::Right);
  // The same two steps by hand: ReadKey gives the 0, ReadNext the code that follows it.
  EXPECT_EQ(keyboard.ReadKey(), 0);
  EXPECT_EQ(keyboard.ReadNext(), ExtendedKey::CtrlPgUp);
}

TEST(ScriptKeyboardTest, UnreadSecondByteIsDiscardedByTheNextWaitingRead) {
  ScriptKeyboard keyboard(Script("{Up}a"));
  EXPECT_EQ(keyboard.ReadKey(), 0);
  // The code of Up is still pending here. A waiting read must not return it, or it would pass for
  // a typed character.
  EXPECT_EQ(keyboard.ReadKey(), 'a');
}

TEST(ScriptKeyboardTest, ReadNextWithoutPendingCodeTakesTheNextKeyEvenIfTypedAhead) {
  ScriptKeyboard keyboard(Script("{Ahead}a{Ahead}{Down}"));
  EXPECT_EQ(keyboard.ReadNext(), 'a');
  // Down comes as two bytes, the 0 and then its code, even when it is typed ahead.
  EXPECT_EQ(keyboard.ReadNext(), 0);
  EXPECT_EQ(keyboard.ReadNext(), ExtendedKey::Down);
  EXPECT_THROW(keyboard.ReadNext(), ScriptExhausted);
}

TEST(ScriptKeyboardTest, PollSeesOnlyKeysTypedAhead) {
  ScriptKeyboard keyboard(Script("{Ahead}{Esc}{Ahead}{Left}b"));
  EXPECT_EQ(keyboard.PollKey(), 27);
  EXPECT_EQ(keyboard.PollKey(), 0);
  EXPECT_EQ(keyboard.PollKey(), ExtendedKey::Left);
  // The b is not marked, so polls stop in front of it however often they are repeated, and it
  // stays for the waiting read.
  EXPECT_EQ(keyboard.PollKey(), KeyNone);
  EXPECT_EQ(keyboard.PollKey(), KeyNone);
  EXPECT_EQ(keyboard.ReadKey(), 'b');
  EXPECT_EQ(keyboard.PollKey(), KeyNone);
}

TEST(ScriptKeyboardTest, ShotsRunWhenAWaitingReadReachesThem) {
  std::vector<std::string> shots;
  ScriptKeyboard keyboard(Script("{Shot one.png}a{Ahead}b{Shot two.png}"),
                          [&](const std::string& path) { shots.push_back(path); });
  // Building the keyboard does not take the shot that stands first; the first waiting read does.
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(keyboard.ReadKey(), 'a');
  EXPECT_EQ(shots, std::vector<std::string>{"one.png"});
  EXPECT_EQ(keyboard.PollKey(), 'b');
  // Exhausted looks at keys alone: two.png is still to come.
  EXPECT_TRUE(keyboard.Exhausted());
  // The last shot still runs before the read finds the script exhausted.
  EXPECT_THROW(keyboard.ReadKey(), ScriptExhausted);
  EXPECT_EQ(shots, (std::vector<std::string>{"one.png", "two.png"}));
}

// A loop that polls (printing) is photographed at its first poll.
// Long work that looks only for a close request takes neither the shot
// that stands next nor a key: both stay for the next read.
TEST(ScriptKeyboardTest, AskingForACloseTakesNoShotAndNoKey) {
  std::vector<std::string> shots;
  ScriptKeyboard keyboard(Script("{Shot one.png}a"),
                          [&](const std::string& path) { shots.push_back(path); });
  EXPECT_FALSE(keyboard.ClosePending());
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(keyboard.ReadKey(), 'a');
  EXPECT_EQ(shots, std::vector<std::string>{"one.png"});
  keyboard.RequestClose();
  EXPECT_TRUE(keyboard.ClosePending());
}

TEST(ScriptKeyboardTest, ShotsRunWhenAPollReachesThem) {
  std::vector<std::string> shots;
  ScriptKeyboard keyboard(Script("a{Shot one.png}{Ahead}b{Shot two.png}c"),
                          [&](const std::string& path) { shots.push_back(path); });
  EXPECT_EQ(keyboard.ReadKey(), 'a');
  // The shot stands behind a, so the read that returned a has not reached it.
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(keyboard.PollKey(), 'b');
  EXPECT_EQ(shots, std::vector<std::string>{"one.png"});
  // This poll takes the shot in front of c, but c is not typed ahead and so stays.
  EXPECT_EQ(keyboard.PollKey(), KeyNone);
  EXPECT_EQ(shots, (std::vector<std::string>{"one.png", "two.png"}));
  EXPECT_EQ(keyboard.ReadKey(), 'c');
}

TEST(ScriptKeyboardTest, CloseRequestIsAnsweredOnceByTheNextWaitingRead) {
  ScriptKeyboard keyboard(Script("ab"));
  keyboard.RequestClose();
  // A poll reports the request but leaves it for the waiting read.
  EXPECT_EQ(keyboard.PollKey(), KeyCloseRequest);
  // This answer uses up the request, so the read after it returns a.
  EXPECT_TRUE(ReadWholeKey(keyboard).close);
  EXPECT_EQ(keyboard.ReadKey(), 'a');
  keyboard.RequestClose();
  EXPECT_EQ(keyboard.ReadNext(), KeyCloseRequest);
  EXPECT_EQ(keyboard.ReadKey(), 'b');
}

TEST(ScriptKeyboardTest, CloseRequestWinsOverAnExhaustedScript) {
  ScriptKeyboard keyboard(Script(""));
  keyboard.RequestClose();
  // The request is answered before the end of the script counts; once it is used up, the empty
  // script throws.
  EXPECT_EQ(keyboard.ReadKey(), KeyCloseRequest);
  EXPECT_THROW(keyboard.ReadKey(), ScriptExhausted);
}

TEST(ScriptKeyboardTest, SignalsArriveAsCloseRequests) {
  // Without the handlers the raise below would end the test process, the default action of both
  // signals.
  InstallCloseSignalHandlers();
  for (int signal : {SIGINT, SIGTERM}) {
    ScriptKeyboard keyboard(Script("x"));
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_TRUE(CloseSignalPending());
    EXPECT_EQ(keyboard.PollKey(), KeyCloseRequest);
    EXPECT_EQ(keyboard.ReadKey(), KeyCloseRequest) << signal;
    // The waiting read must clear the signal, or it would answer the reads that follow, in the
    // next round too.
    EXPECT_FALSE(CloseSignalPending());
    EXPECT_EQ(keyboard.ReadKey(), 'x');
  }
}

}  // namespace
}  // namespace tamrix
