// The Load command driven by keys, in a temporary working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/load_save.h"
#include "support/files_test_support.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

namespace fs = std::filesystem;

// Scripted keys drive the whole Load command over files in a temporary directory, and each test
// then compares the returned code, the state in the rig's ctx and usually the event store as text.
// Start must come before Load and MessageLineShows, since both go through k, which is empty until
// then. The keyboard's onRead hook lets a test look at the menu, the screen or the last message
// while the command asks for a key. Tests with several Loads on one rig carry its state and its
// unread keys from one call to the next.
class LoadDialog : public ::testing::Test {
 protected:
  // A further call replaces the rig, so the old store and unread keys are gone, while the files in
  // dir stay.
  TestRig& Start(std::string_view keys, std::uint64_t heap = DefaultHeapSize) {
    k = std::make_unique<TestRig>(keys, RigOptions{.heapSize = heap});
    return *k;
  }
  MessageCode Load() { return LoadFile(k->ctx); }
  void Put(const std::string& name, const std::string& bytes) {
    WriteFileBytes((dir.Path() / name).string(), bytes);
  }
  // The message line shows `text` in the message colour, and nothing else.
  bool MessageLineShows(const std::string& text) {
    // The compared area begins 8 pixels left of the text and one above it, so stray pixels around
    // the text fail as well.
    Surface expected;
    expected.SetColor(k->ctx.g.Colours.MessageColour);
    expected.OutTextXY(80, 264, text);
    for (int y = 263; y <= 271; ++y) {
      for (int x = 72; x <= 632; ++x) {
        if (k->screen.GetPixel(x, y) != expected.GetPixel(x, y)) return false;
      }
    }
    return true;
  }

  // Declared before k, so that the rig is destroyed while the directory still exists.
  WorkDirectory dir;
  std::unique_ptr<TestRig> k;
};

TEST_F(LoadDialog, FirstLoadListsTheHsFilesAndOpensTheChosenOne) {
  Put("b.hso", "00,000 100.0\tP02\t00\r\n");
  Put("A.HSI", "100\tP01\t00\r\n");
  Put("c.txt", "100\tP01\t00\r\n");
  Start("{Enter}{Down}{Enter}");
  std::vector<std::string> items;
  k->keyboard.onRead = [&] {
    // The prompt reads keys too, with the menu still empty; the names are taken once, at the first
    // read with a filled menu.
    if (k->ctx.menu.Count() > 0 && items.empty()) {
      for (int i = 0; i < k->ctx.menu.Count(); ++i) items.push_back(k->ctx.menu.Text(i));
    }
  };
  EXPECT_EQ(Load(), Msg::Ok);
  EXPECT_EQ(items, (std::vector<std::string>{"A.HSI", "B.HSO"}));
  EXPECT_EQ(k->ctx.g.FileName, "B.HSO");
  EXPECT_EQ(EventsText(k->ctx.store), "0 02 FF INIT|100 02 00 -");  // read as HSO
}

TEST_F(LoadDialog, TheFirstProposalIsTheLowerCasePatternWithTheDirectory) {
  Start("{Esc}");
  k->ctx.g.FileName = "RUN1.HSI";
  k->ctx.g.FileDirectory = "DATA\\";
  bool proposed = false;
  k->keyboard.onRead = [&] {
    // The edit line of the box at (50, 80) starts at (58, 102).
    Surface expected;
    expected.SetColor(k->ctx.g.Colours.MarkColour);
    expected.OutTextXY(58, 102, "DATA\\*.hs?");
    // Set only inside the hook, so the test also fails if no key is ever read. The pattern has 10
    // characters of 8 pixels, hence the width of 80 below.
    proposed = true;
    for (int y = 102; y < 110; ++y) {
      for (int x = 58; x < 58 + 8 * 10; ++x) {
        if (k->screen.GetPixel(x, y) != expected.GetPixel(x, y)) proposed = false;
      }
    }
  };
  EXPECT_EQ(Load(), Msg::Aborted);
  EXPECT_TRUE(proposed);
  // Even a prompt left with Esc replaces RUN1.HSI by the pattern and clears the directory.
  EXPECT_EQ(k->ctx.g.FileName, "*.HS?");
  EXPECT_EQ(k->ctx.g.FileDirectory, "");
}

TEST_F(LoadDialog, PatternWithoutMatchShowsNoFilesAndAsksAgain) {
  Start("{CtrlY}*.xyz{Enter}{Esc}");
  bool shown = false;
  k->keyboard.onRead = [&] { shown = MessageLineShows("No files"); };  // the last is Esc
  EXPECT_EQ(Load(), Msg::Aborted);
  EXPECT_TRUE(shown);
  EXPECT_EQ(k->ctx.g.LastMessage, "");  // not kept as a message
}

TEST_F(LoadDialog, PatternWithDirectoryOpensFromThatDirectory) {
  fs::create_directory(dir.Path() / "data");
  WriteFileBytes((dir.Path() / "data" / "run1.hsi").string(), "5\tP03\t00\r\n");
  Start("{CtrlY}data\\*.*{Enter}{Enter}");
  EXPECT_EQ(Load(), Msg::Ok);
  EXPECT_EQ(k->ctx.g.FileDirectory, "DATA\\");
  EXPECT_EQ(k->ctx.g.FileName, "RUN1.HSI");
  EXPECT_EQ(EventsText(k->ctx.store), "0 03 FF INIT|5 03 00 -");
}

TEST_F(LoadDialog, EscInTheListBringsThePatternBack) {
  Put("A.HSI", "100\tP01\t00\r\n");
  // Esc in the list, then Enter on the same pattern, then the first file.
  Start("{Enter}{Esc}{Enter}{Enter}");
  EXPECT_EQ(Load(), Msg::Ok);
  EXPECT_EQ(k->ctx.g.FileName, "A.HSI");
}

TEST_F(LoadDialog, TypedNames) {
  Put("abc.hsi", "100\tP01\t00\r\n");
  Put("ABC", "100\tP01\t00\r\n");
  Put("long.hsox", "00,000 100.0\tP01\t00\r\n");
  Put("notes.txt", "100\tP01\t00\r\n");
  struct Case {
    const char* typed;
    MessageCode code;
    const char* events;
  };
  // The extension decides before the disk does: a file ABC exists, yet "abc" is refused as a name,
  // while missing.hsi passes that check and fails on opening.
  for (Case c : {Case{"abc.hsi", Msg::Ok, "0 01 FF INIT|100 01 00 -"},
                 Case{"ABC.HSI", Msg::Ok, "0 01 FF INIT|100 01 00 -"},
                 Case{"abc", Msg::InvalidFileName, "0 02 FF INIT"},
                 Case{"notes.txt", Msg::InvalidFileName, "0 02 FF INIT"},
                 Case{"missing.hsi", Msg::CannotOpen, "0 02 FF INIT"},
                 Case{"LONG.HSOX", Msg::Ok, "0 01 FF INIT|100 01 00 -"}}) {
    Start(std::string("{CtrlY}") + c.typed + "{Enter}");
    // AddPort alone gives "0 02 FF INIT", so that text after a refused Load proves the old store
    // was kept.
    k->ctx.store.AddPort("02");  // what was loaded before
    EXPECT_EQ(Load(), c.code) << c.typed;
    EXPECT_EQ(EventsText(k->ctx.store), c.events) << c.typed;
  }
}

TEST_F(LoadDialog, CommandLineNameIsProposedOnce) {
  Put("x.hsi", "7\tP01\t00\r\n");
  Start("{Enter}{Esc}");
  k->ctx.g.FileNamedOnCommandLine = true;
  k->ctx.g.FileName = "X.HSI";
  EXPECT_EQ(Load(), Msg::Ok);
  EXPECT_EQ(EventsText(k->ctx.store), "0 01 FF INIT|7 01 00 -");
  EXPECT_FALSE(k->ctx.g.FileNamedOnCommandLine);
  EXPECT_EQ(Load(), Msg::Aborted);  // now the pattern is proposed, and Esc
}

TEST_F(LoadDialog, ContinueReadsTheNextBlockWithLineNumbersOfTheFile) {
  Put("runs.hso",
      "00,000 100.0\tP01\t00\r\n00,000 200.0\tRESET\r\n"
      "00,000 300.0\tP02\t01\r\nbroken\r\n00,000 400.0\tRESET\r\n"
      "00,000 500.0\tP03\t02\r\n");
  // By Load: the name and Enter; Enter for Continue, then the space that answers the broken line;
  // Down and Enter for New file, then Esc at the prompt.
  Start("{CtrlY}runs.hso{Enter}{Enter} {Down}{Enter}{Esc}");
  ASSERT_EQ(Load(), Msg::Ok);
  EXPECT_EQ(EventsText(k->ctx.store), "0 01 FF INIT|100 01 00 -|200 01 FF Program RESET");
  ASSERT_TRUE(k->ctx.g.ContinueAvailable);

  std::vector<std::string> seen;
  k->keyboard.onRead = [&] { seen.push_back(k->ctx.g.LastMessage); };
  ASSERT_EQ(Load(), Msg::Ok);  // Continue
  EXPECT_EQ(EventsText(k->ctx.store), "0 02 FF INIT|300 02 01 -|400 02 FF Program RESET");
  EXPECT_EQ(seen.back(), "Invalid time value in line 4: ");
  EXPECT_EQ(k->ctx.g.LineCounter, 5);
  EXPECT_TRUE(k->ctx.g.ContinueAvailable);

  // New file leads to the prompt; Esc there leaves everything as it was.
  EXPECT_EQ(Load(), Msg::Aborted);
  EXPECT_FALSE(k->ctx.g.ResetSeen);
  EXPECT_EQ(EventsText(k->ctx.store), "0 02 FF INIT|300 02 01 -|400 02 FF Program RESET");
}

TEST_F(LoadDialog, EscInTheContinueMenuLeadsToThePrompt) {
  Put("again.hsi", "9\tP01\t00\r\n");
  Start("{Esc}{CtrlY}again.hsi{Enter}");
  // Setting the flag by hand brings up the Continue menu without an earlier read.
  k->ctx.g.ContinueAvailable = true;
  k->ctx.g.LineCounter = 40;
  EXPECT_EQ(Load(), Msg::Ok);
  EXPECT_EQ(EventsText(k->ctx.store), "0 01 FF INIT|9 01 00 -");
  // Counted from the new file's first line, not on from 40.
  EXPECT_EQ(k->ctx.g.LineCounter, 1);
  EXPECT_FALSE(k->ctx.g.ContinueAvailable);
}

TEST_F(LoadDialog, ShortageOfMemoryForTheListIsReported) {
  for (const char* name : {"A.HSI", "B.HSI", "C.HSI", "D.HSI", "E.HSI"}) Put(name, "");
  // Two menu items fit; neither the line input nor the menu can save the
  // screen, so no key is read at all.
  Start("", 2 * MenuItemSize + 10);
  EXPECT_EQ(Load(), Msg::NoMemory);
  EXPECT_FALSE(k->ctx.g.OutOfMemory);
  EXPECT_EQ(k->keyboard.reads, 0);
}

}  // namespace
}  // namespace tamrix::testing
