// The Save command driven by keys, in a temporary working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "files/load_listener.h"
#include "files/load_save.h"
#include "support/files_test_support.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

namespace fs = std::filesystem;

// The two events that Start loads, as each format writes them: HSI has the bare number, HSO the
// same time right-aligned in a column of 12 characters. Port P1 comes back as P01, and lines end
// in CR LF, so comparisons with the saved bytes are exact.
const std::string DataHsi = "10\tP01\t00\r\n20\tP01.0\t1\t;GO\r\n";
const std::string DataHso = "00,000 010.0\tP01\t00\r\n00,000 020.0\tP01.0\t1\t;GO\r\n";

// Start may run several times in one test: it replaces the rig but not the directory, so files of
// an earlier save are still there. Because dir is declared before k, the rig is destroyed first
// and the directory outlives it.
class SaveDialog : public ::testing::Test {
 protected:
  // A context whose store holds two events and is modified.
  TestRig& Start(std::string_view keys, std::string fileName = "*.hs?",
                 DeviceMap devices = DefaultDevices(), bool failingFiles = false) {
    // Hooks and failure settings belong to the rig, so a test sets them after Start; those made on
    // the previous rig are gone.
    k = std::make_unique<TestRig>(
        keys, RigOptions{.devices = std::move(devices), .failingFiles = failingFiles});
    MemoryInput input({"10 P1 00", "20 P1.0 1 ;GO"});
    EXPECT_EQ(ReadHsFileOnScreen(k->ctx, input, FileKind::Hsi, false), Msg::Ok);
    // Set by hand after the load, so that a test can tell a save that clears the flag from one
    // that leaves it.
    k->ctx.g.Modified = true;
    k->ctx.g.FileName = std::move(fileName);
    return *k;
  }
  MessageCode Save() { return SaveFile(k->ctx); }
  std::string Content(const std::string& name) {
    return ReadFileBytes((dir.Path() / name).string());
  }
  bool Exists(const std::string& name) { return fs::exists(dir.Path() / name); }

  WorkDirectory dir;
  std::unique_ptr<TestRig> k;
};

TEST_F(SaveDialog, ProposesNonameHsiWhenNoFileIsNamed) {
  // A wildcard name in either case and an empty name all lead to the same proposal.
  for (const char* before : {"*.hs?", "*.HS?", ""}) {
    Start("{Enter}", before);
    EXPECT_EQ(Save(), Msg::FileSaved) << before;
    EXPECT_EQ(Content("NONAME.HSI"), DataHsi);
    EXPECT_EQ(k->ctx.g.FileName, "NONAME.HSI");
    EXPECT_FALSE(k->ctx.g.Modified);
    EXPECT_EQ(k->ctx.g.LastMessage, "File saved successful");
    // Without this the next round would meet an existing file and its overwrite question, for
    // which the single Enter has no answer.
    fs::remove(dir.Path() / "NONAME.HSI");
  }
}

TEST_F(SaveDialog, NameWithoutExtensionAsksAgainWithTheStartingName) {
  Start("{CtrlY}test{Enter}{Esc}", "RUN1.HSI");
  std::vector<std::string> seen;
  // Records the message on display at each key read, so the last entry is what the user saw when
  // Esc was read.
  k->keyboard.onRead = [&] { seen.push_back(k->ctx.g.LastMessage); };
  EXPECT_EQ(Save(), Msg::Aborted);
  EXPECT_EQ(seen.back(), "Invalid file name");
  EXPECT_EQ(k->ctx.g.FileName, "RUN1.HSI");
  EXPECT_TRUE(fs::is_empty(dir.Path()));

  // The second Enter accepts the proposal as it stands. The file written is RUN1.HSI, so the
  // refused "test" was not kept as the new proposal.
  Start("{CtrlY}test{Enter}{Enter}", "RUN1.HSI");
  EXPECT_EQ(Save(), Msg::FileSaved);
  EXPECT_EQ(Content("RUN1.HSI"), DataHsi);
}

TEST_F(SaveDialog, LowerCaseNameWithHsoExtensionWritesHso) {
  // The extension typed decides the format, even though the starting name ends in HSI.
  Start("{CtrlY}test{Enter}{CtrlY}test.hso{Enter}", "RUN1.HSI");
  EXPECT_EQ(Save(), Msg::FileSaved);
  EXPECT_EQ(Content("TEST.HSO"), DataHso);
  EXPECT_EQ(k->ctx.g.FileName, "TEST.HSO");
  EXPECT_FALSE(k->ctx.g.Modified);
}

TEST_F(SaveDialog, RefusedEntriesTouchNoFile) {
  struct Case {
    const char* keys;
    MessageCode code;
  };
  // A wildcard comes back as InvalidFileName from Save itself, whereas a missing extension asks
  // again and ends as Aborted after Esc. Blanks around con make no difference.
  for (Case c : {Case{"{CtrlY}*.hsi{Enter}", Msg::InvalidFileName},
                 Case{"{CtrlY}A?.HSI{Enter}", Msg::InvalidFileName}, Case{"{Esc}", Msg::Aborted},
                 Case{"{CtrlY}{Enter}", Msg::Aborted}, Case{"{CtrlY}con{Enter}", Msg::Aborted},
                 Case{"{CtrlY}  con  {Enter}", Msg::Aborted}}) {
    Start(c.keys, "RUN1.HSI");
    k->ctx.g.FileDirectory = "";
    EXPECT_EQ(Save(), c.code) << c.keys;
    EXPECT_EQ(k->ctx.g.FileName, "RUN1.HSI") << c.keys;
    EXPECT_TRUE(k->ctx.g.Modified);
    EXPECT_TRUE(fs::is_empty(dir.Path())) << c.keys;
  }
}

TEST_F(SaveDialog, ExistingFileIsReplacedOnlyAfterYes) {
  WriteFileBytes((dir.Path() / "OLD.HSI").string(), "old\r\n");
  // Enter takes the proposed name, Down moves from Yes to No, Enter confirms No, and Esc leaves
  // the name prompt that follows.
  Start("{Enter}{Down}{Enter}{Esc}", "OLD.HSI");
  EXPECT_EQ(Save(), Msg::Aborted);
  EXPECT_EQ(Content("OLD.HSI"), "old\r\n");

  Start("{Enter}{Esc}{Esc}", "OLD.HSI");
  EXPECT_EQ(Save(), Msg::Aborted);
  EXPECT_EQ(Content("OLD.HSI"), "old\r\n");

  // Yes is preselected, so a plain Enter at the question replaces the file.
  Start("{Enter}{Enter}", "OLD.HSI");
  EXPECT_EQ(Save(), Msg::FileSaved);
  EXPECT_EQ(Content("OLD.HSI"), DataHsi);
}

TEST_F(SaveDialog, AfterNoThePromptShowsTheNameJustEntered) {
  WriteFileBytes((dir.Path() / "B.HSI").string(), "old\r\n");
  // The second Enter confirms the proposal, which must be B.HSI.
  Start("{CtrlY}b.hsi{Enter}{Down}{Enter}{Enter}{Enter}", "A.HSI");
  EXPECT_EQ(Save(), Msg::FileSaved);
  EXPECT_EQ(Content("B.HSI"), DataHsi);
  // Had the prompt gone back to the starting name, as it does after a missing extension, the save
  // would have created A.HSI.
  EXPECT_FALSE(Exists("A.HSI"));
}

TEST_F(SaveDialog, ExistingLowerCaseFileIsFoundUnderItsUpperCaseName) {
  WriteFileBytes((dir.Path() / "low.hsi").string(), "old\r\n");
  // Where file names are case-sensitive, an exact lookup would miss low.hsi, ask nothing and end
  // in FileSaved instead of Aborted.
  Start("{CtrlY}LOW.HSI{Enter}{Down}{Enter}{Esc}");
  EXPECT_EQ(Save(), Msg::Aborted);  // the overwrite question came, No, then Esc
  EXPECT_EQ(Content("low.hsi"), "old\r\n");
}

TEST_F(SaveDialog, NamesThatOnlyBeginLikeADeviceAreFiles) {
  // The file exists so that the overwrite question comes; output to a device does not ask it.
  WriteFileBytes((dir.Path() / "COMPUTER.HSI").string(), "old\r\n");
  Start("{CtrlY}computer.hsi{Enter}{Down}{Enter}{Esc}");
  EXPECT_EQ(Save(), Msg::Aborted);
  EXPECT_EQ(Content("COMPUTER.HSI"), "old\r\n");

  Start("{CtrlY}printer.hso{Enter}");
  EXPECT_EQ(Save(), Msg::FileSaved);
  EXPECT_EQ(Content("PRINTER.HSO"), DataHso);
  // A cleared flag marks a save to a file, since device output leaves it set.
  EXPECT_FALSE(k->ctx.g.Modified);

  Start("{CtrlY}lpt1x{Enter}{Esc}");
  EXPECT_EQ(Save(), Msg::Aborted);  // no extension: asked again
  EXPECT_EQ(k->ctx.g.LastMessage, "Invalid file name");
}

TEST_F(SaveDialog, DeviceOutputAsksForTheFormatAndKeepsModified) {
  std::string printer = (dir.Path() / "printer.out").string();
  WriteFileBytes(printer, "");  // a device is there or not; it is never created
  Start("{CtrlY}prn{Enter}{Down}{Enter}", "RUN1.HSI", {{"PRN", printer}});
  EXPECT_EQ(Save(), Msg::FileSaved);
  EXPECT_EQ(ReadFileBytes(printer), DataHso);
  // Text sent to a device does not count as saving the data, yet the device name still becomes the
  // current file name.
  EXPECT_TRUE(k->ctx.g.Modified);
  EXPECT_EQ(k->ctx.g.FileName, "PRN");

  // The same output file still holds the HSO text of the first save. The exact comparison below
  // therefore also shows that the new text replaces it instead of being appended.
  Start("{CtrlY}lpt1.hso{Enter}{Enter}", "RUN1.HSI", {{"LPT1", printer}});
  EXPECT_EQ(Save(), Msg::FileSaved);
  EXPECT_EQ(ReadFileBytes(printer), DataHsi);  // the format chosen, not the extension
}

TEST_F(SaveDialog, EscAtTheFormatQuestionAbandonsTheSave) {
  std::string printer = (dir.Path() / "printer.out").string();
  Start("{CtrlY}prn{Enter}{Esc}", "RUN1.HSI", {{"PRN", printer}});
  EXPECT_EQ(Save(), Msg::Aborted);
  EXPECT_FALSE(Exists("printer.out"));
  // The name entered is taken over only once the format is chosen; Esc before that leaves the old
  // one.
  EXPECT_EQ(k->ctx.g.FileName, "RUN1.HSI");
}

TEST_F(SaveDialog, AFailedSaveKeepsThePreviousFileAndModified) {
  const std::string old = "0\tP01\t55\r\n";
  struct Case {
    bool failCreate;
    int failAtLine;
    bool failCommit;
    MessageCode code;
  };
  // DataHsi has two lines, so failAtLine 1 and 2 break the first and the last, and 0 breaks none.
  // With failCommit both lines are written and only the final step fails.
  for (Case c :
       {Case{true, 0, false, Msg::CannotOpen}, Case{false, 1, false, Msg::ReadWriteError},
        Case{false, 2, false, Msg::ReadWriteError}, Case{false, 0, true, Msg::ReadWriteError}}) {
    // Written anew each round, with content unlike DataHsi, so a partly or wholly replaced file
    // shows up.
    WriteFileBytes((dir.Path() / "KEEP.HSI").string(), old);
    Start("{Enter}{Enter}", "KEEP.HSI", DefaultDevices(), true);
    k->failing.failCreate = c.failCreate;
    k->failing.failAtLine = c.failAtLine;
    k->failing.failCommit = c.failCommit;
    EXPECT_EQ(Save(), c.code);
    EXPECT_EQ(Content("KEEP.HSI"), old);
    EXPECT_TRUE(k->ctx.g.Modified);
    // One entry means KEEP.HSI alone: a failed save leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace tamrix::testing
