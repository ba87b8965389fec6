// A close request (the window's close button, SIGINT, SIGTERM) that comes
// while a file is read or written: the work stops at the next frame, keeps
// what it must (the lines read so far; the old file), and leaves the
// request for the view loop, which takes it as Q.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/hs/hs_writer.h"
#include "files/load_listener.h"
#include "files/load_save.h"
#include "platform/host_text_reader.h"
#include "support/files_test_support.h"
#include "support/temp_dir.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

// A display with a frame always due, or never.
class PacedDisplay : public Display {
 public:
  explicit PacedDisplay(bool due) : due_(due) {}
  void Present(const Surface&) override {}
  bool FrameDue() override { return due_; }
  void SetTitle(std::string_view) override {}
  void Delay(int) override {}

 private:
  bool due_;
};

// The lines of a file read from the disk in small blocks; the close is
// requested once `closeAfter` lines have been read.
class ClosingInput : public TextInput {
 public:
  ClosingInput(std::unique_ptr<TextInput> inner, SnapshotKeyboard& keyboard, int closeAfter)
      : inner_(std::move(inner)), keyboard_(keyboard), closeAfter_(closeAfter) {}
  ReadStatus ReadLine(std::string& line) override {
    const ReadStatus status = inner_->ReadLine(line);
    if (status == ReadStatus::Line && ++read_ == closeAfter_) keyboard_.RequestClose();
    return status;
  }
  bool AtEnd() override { return inner_->AtEnd(); }
  void SetPacer(ReadPacer pacer) override { inner_->SetPacer(std::move(pacer)); }

 private:
  std::unique_ptr<TextInput> inner_;
  SnapshotKeyboard& keyboard_;
  int closeAfter_;
  int read_ = 0;
};

constexpr int FileLines = 20000;
constexpr std::size_t SmallBlock = 512;

std::string EventLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + (i % 2 ? " P1 00\n" : " P1 FF\n");
  return text;
}

class CloseDuringLoad : public ::testing::Test {
 protected:
  MessageCode Load(TestRig& c, int closeAfter) {
    const std::string path = dir / "LONG.HSI";
    WriteFileBytes(path, EventLines(FileLines));
    const int fd = open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    ClosingInput input(std::make_unique<host::FdTextReader>(fd, SmallBlock), c.keyboard,
                       closeAfter);
    return ReadHsFileOnScreen(c.ctx, input, FileKind::Hsi, false);
  }
  TempDir dir;
};

TEST_F(CloseDuringLoad, StopsAtTheNextFrameAsEscDoesAndLeavesTheRequest) {
  PacedDisplay framesDue(true);
  TestRig c("", {.display = &framesDue});
  const std::uint8_t clockBefore = c.ctx.g.ClockIndex;
  ASSERT_EQ(Load(c, 5000), Msg::Ok);
  // Within a block of the request, far before the next 4096-line mark.
  const std::int32_t lines = c.ctx.g.LineCounter;
  EXPECT_GE(lines, 5000);
  EXPECT_LT(lines, 5000 + static_cast<int>(SmallBlock));
  // The lines read so far stay (with the INIT event), compacted; the clock
  // is kept as after Esc; the cursor is at 0.
  EXPECT_EQ(c.ctx.store.EventCount(), lines);
  EXPECT_EQ(c.ctx.g.ClockIndex, clockBefore);
  EXPECT_EQ(c.ctx.g.CursorTime, 0);
  EXPECT_FALSE(c.ctx.g.ContinueAvailable);
  EXPECT_EQ(c.keyboard.ReadKey(), KeyCloseRequest);
}

TEST_F(CloseDuringLoad, IsLookedAtOnlyWhenAFrameIsDue) {
  PacedDisplay noFrames(false);
  TestRig c("", {.display = &noFrames});
  ASSERT_EQ(Load(c, 5000), Msg::Ok);
  EXPECT_EQ(c.ctx.g.LineCounter, FileLines);
  EXPECT_EQ(c.keyboard.ReadKey(), KeyCloseRequest);
}

// Passes outputs through, requesting the close at the n-th line written.
class ClosingFiles : public ForwardingFileSystem {
 public:
  ClosingFiles(FileSystem& inner, SnapshotKeyboard& keyboard, int closeAt)
      : ForwardingFileSystem(inner), keyboard_(keyboard), closeAt_(closeAt) {}
  std::unique_ptr<TextOutput> CreateText(std::string_view name) override {
    auto output = inner_.CreateText(name);
    if (!output) return nullptr;
    return std::make_unique<Closing>(std::move(output), keyboard_, closeAt_);
  }

 private:
  class Closing : public TextOutput {
   public:
    Closing(std::unique_ptr<TextOutput> inner, SnapshotKeyboard& keyboard, int closeAt)
        : inner_(std::move(inner)), keyboard_(keyboard), closeAt_(closeAt) {}
    bool WriteLine(std::string_view line) override {
      if (++written_ == closeAt_) keyboard_.RequestClose();
      return inner_->WriteLine(line);
    }
    bool Commit() override { return inner_->Commit(); }

   private:
    std::unique_ptr<TextOutput> inner_;
    SnapshotKeyboard& keyboard_;
    int closeAt_;
    int written_ = 0;
  };
  SnapshotKeyboard& keyboard_;
  int closeAt_;
};

void LoadLongFile(Context& ctx) {
  MemoryInput input([] {
    std::vector<std::string> lines;
    for (int i = 1; i <= FileLines; ++i)
      lines.push_back(std::to_string(i) + (i % 2 ? " P1 00" : " P1 FF"));
    return lines;
  }());
  ASSERT_EQ(ReadHsFileOnScreen(ctx, input, FileKind::Hsi, false), Msg::Ok);
}

TEST(CloseDuringSave, AbandonsTheSaveAndKeepsTheOldFile) {
  const TempDir dir;
  const std::string target = dir / "OUT.HSI";
  WriteFileBytes(target, "old\r\n");
  // The name, then Yes to the overwrite question.
  PacedDisplay framesDue(true);
  TestRig c("{CtrlY}" + target + "{Enter}{Enter}", {.display = &framesDue});
  ClosingFiles files(*c.files, c.keyboard, 5000);
  Context ctx(Platform{c.screen, c.keyboard, framesDue, files, c.heap});
  FillMessageTable(ctx.g.Messages);
  LoadLongFile(ctx);
  ctx.g.Modified = true;
  EXPECT_EQ(SaveFile(ctx), Msg::Aborted);
  EXPECT_EQ(ReadFileBytes(target), "old\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"OUT.HSI"});
  EXPECT_TRUE(ctx.g.Modified);
  EXPECT_EQ(c.keyboard.ReadKey(), KeyCloseRequest);
}

// The key after the one that ends the name is read, with its screen, only
// once the save is done: the pacer of a long save looks for a close request
// and takes no key.
TEST(CloseDuringSave, TheKeyAfterTheSaveWaitsForItsEnd) {
  const TempDir dir;
  const std::string target = dir / "OUT.HSI";
  PacedDisplay framesDue(true);
  TestRig c("{CtrlY}" + target + "{Enter}x", {.display = &framesDue});
  LoadLongFile(c.ctx);
  c.keyboard.keepShots = true;
  EXPECT_EQ(SaveFile(c.ctx), Msg::FileSaved);
  EXPECT_TRUE(c.keyboard.pollShots.empty());
  EXPECT_EQ(c.keyboard.ReadKey(), 'x');
  EXPECT_FALSE(ReadFileBytes(target).empty());
  // The screen of that read shows the save's message.
  EXPECT_EQ(MessageField(c.keyboard.shots.back()), MessageShowing("File saved successful"));
}

}  // namespace
}  // namespace tamrix::testing
