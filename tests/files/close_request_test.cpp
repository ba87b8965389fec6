// A close request (the window's close button, SIGINT, SIGTERM) that comes
// while a file is read or written: the work stops at the next frame, keeps
// what it must (the lines read so far; the old file), and leaves the
// request for the view loop, which takes it as Q.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/hs_writer.h"
#include "files/load_listener.h"
#include "files/load_save.h"
#include "files_test_support.h"
#include "platform/host_text_reader.h"
#include "support/test_context.h"

namespace tamrix::testing {
namespace {

namespace fs = std::filesystem;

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

struct CloseContext {
  CloseContext(std::string_view keys, bool framesDue)
      : keyboard(ScriptOrThrow(keys)),
        display(framesDue),
        files(MakeHostFileSystem()),
        ctx(Platform{screen, keyboard, display, *files, heap}) {
    FillMessageTable(ctx.g.Messages);
  }
  Surface screen;
  ScriptKeyboard keyboard;
  PacedDisplay display;
  std::unique_ptr<FileSystem> files;
  Heap heap;
  Context ctx;
};

// The lines of a file read from the disk in small blocks; the close is
// requested once `closeAfter` lines have been read.
class ClosingInput : public TextInput {
 public:
  ClosingInput(std::unique_ptr<TextInput> inner, ScriptKeyboard& keyboard, int closeAfter)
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
  ScriptKeyboard& keyboard_;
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
  MessageCode Load(CloseContext& c, int closeAfter) {
    const std::string path = dir.path + "/LONG.HSI";
    WriteFileBytes(path, EventLines(FileLines));
    const int fd = open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    ClosingInput input(std::make_unique<host::FdTextReader>(fd, SmallBlock), c.keyboard,
                       closeAfter);
    return ReadHsFileOnScreen(c.ctx, input, FileKind::Hsi, false);
  }
  struct Dir {
    Dir() : path(MakeTempDir()) {}
    ~Dir() { fs::remove_all(path); }
    std::string path;
  } dir;
};

TEST_F(CloseDuringLoad, StopsAtTheNextFrameAsEscDoesAndLeavesTheRequest) {
  CloseContext c("", true);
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
  CloseContext c("", false);
  ASSERT_EQ(Load(c, 5000), Msg::Ok);
  EXPECT_EQ(c.ctx.g.LineCounter, FileLines);
  EXPECT_EQ(c.keyboard.ReadKey(), KeyCloseRequest);
}

// Passes outputs through, requesting the close at the n-th line written.
class ClosingFiles : public ForwardingFileSystem {
 public:
  ClosingFiles(FileSystem& inner, ScriptKeyboard& keyboard, int closeAt)
      : ForwardingFileSystem(inner), keyboard_(keyboard), closeAt_(closeAt) {}
  std::unique_ptr<TextOutput> CreateText(std::string_view name) override {
    auto output = inner_.CreateText(name);
    if (!output) return nullptr;
    return std::make_unique<Closing>(std::move(output), keyboard_, closeAt_);
  }

 private:
  class Closing : public TextOutput {
   public:
    Closing(std::unique_ptr<TextOutput> inner, ScriptKeyboard& keyboard, int closeAt)
        : inner_(std::move(inner)), keyboard_(keyboard), closeAt_(closeAt) {}
    bool WriteLine(std::string_view line) override {
      if (++written_ == closeAt_) keyboard_.RequestClose();
      return inner_->WriteLine(line);
    }
    bool Commit() override { return inner_->Commit(); }

   private:
    std::unique_ptr<TextOutput> inner_;
    ScriptKeyboard& keyboard_;
    int closeAt_;
    int written_ = 0;
  };
  ScriptKeyboard& keyboard_;
  int closeAt_;
};

TEST(CloseDuringSave, AbandonsTheSaveAndKeepsTheOldFile) {
  const std::string dir = MakeTempDir();
  const std::string target = dir + "/OUT.HSI";
  WriteFileBytes(target, "old\r\n");
  // The name, then Yes to the overwrite question.
  CloseContext c("{CtrlY}" + target + "{Enter}{Enter}", true);
  ClosingFiles files(*c.files, c.keyboard, 5000);
  Context ctx(Platform{c.screen, c.keyboard, c.display, files, c.heap});
  FillMessageTable(ctx.g.Messages);
  MemoryInput input([] {
    std::vector<std::string> lines;
    for (int i = 1; i <= FileLines; ++i)
      lines.push_back(std::to_string(i) + (i % 2 ? " P1 00" : " P1 FF"));
    return lines;
  }());
  ASSERT_EQ(ReadHsFileOnScreen(ctx, input, FileKind::Hsi, false), Msg::Ok);
  ctx.g.Modified = true;
  EXPECT_EQ(SaveFile(ctx), Msg::Aborted);
  EXPECT_EQ(ReadFileBytes(target), "old\r\n");
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir), fs::directory_iterator()),
            std::vector<fs::path>{target});
  EXPECT_TRUE(ctx.g.Modified);
  EXPECT_EQ(c.keyboard.ReadKey(), KeyCloseRequest);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tamrix::testing
