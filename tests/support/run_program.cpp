/*
 * Starts a binary chosen at build time as a child process and collects its exit code and output,
 * beside helpers that load, read and write whole files. The output goes to two temporary files
 * rather than pipes, so a child that prints a lot cannot block on a full pipe while the parent
 * waits for it. The parent reads both files only after the child has ended.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tamrix::testing {
namespace {

// Reads from the current offset to the end of the file; a read error also ends the loop and leaves
// the text gathered so far.
std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

std::vector<std::string> ProcessEnvironment(const std::vector<std::string>& extra) {
  // An entry without "=" counts as a name in full, since find then gives npos.
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || nameOf(x) == nameOf(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

ProgramResult RunTamrix(const std::vector<std::string>& args, const std::string& workDir,
                        const std::vector<std::string>& extraEnv, std::uint64_t addressSpace) {
#ifndef TAMRIX_BINARY
  throw std::logic_error("TAMRIX_BINARY is not defined");
#else
  char outTemplate[] = "/tmp/tamrix-out-XXXXXX";
  char errTemplate[] = "/tmp/tamrix-err-XXXXXX";
  int outFd = mkstemp(outTemplate);
  int errFd = mkstemp(errTemplate);
  if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");
  // With the names gone the files live only through their descriptors, so nothing stays in /tmp,
  // even when the fork fails.
  unlink(outTemplate);
  unlink(errTemplate);

  std::vector<std::string> env = ProcessEnvironment(extraEnv);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // _exit keeps the child from running the exit handlers, or flushing the stdio buffers, that it
    // inherited from the test process. A failed chdir, setrlimit or execve shows up as exit code
    // 127.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
    if (addressSpace > 0) {
      const rlimit limit{addressSpace, addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    std::vector<char*> argv;
    std::string binary = TAMRIX_BINARY;
    argv.push_back(binary.data());
    // execve takes pointers to non-const characters, hence the copy; it must not change once argv
    // points into it.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramResult result;
  // A child that calls exit(3) gives 3; one killed by a signal gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The child wrote through duplicates that share this offset, so it stands at the end of the
  // output until it is reset.
  lseek(outFd, 0, SEEK_SET);
  lseek(errFd, 0, SEEK_SET);
  result.out = Drain(outFd);
  result.err = Drain(errFd);
  close(outFd);
  close(errFd);
  return result;
#endif
}

PngPicture LoadScreenshot(const std::string& path) {
  PngPicture picture;
  std::string error;
  EXPECT_TRUE(ReadPng(path, picture, error)) << path << ": " << error;
  return picture;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace tamrix::testing
