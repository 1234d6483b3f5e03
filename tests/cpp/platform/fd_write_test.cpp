#include "platform/fd_write.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace {

std::atomic<int> signals_heard{0};
void hear(int) { signals_heard.fetch_add(1); }

std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
  return text;
}

TEST(WriteAll, WritesEveryByteThoughSignalsCutItsWritesShort) {
  // No restart: a signal makes a blocked write answer early, with part of its bytes or EINTR.
  struct sigaction action {};
  action.sa_handler = hear;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = pattern(std::size_t{4} << 20);
  int written = -1;
  std::thread writer([&] {
    written = platform::write_all(fds[1], text);
    close(fds[1]);
  });
  // The pipe fills at once; each small read lets the writer on. Of the signals before it, the
  // first finds the writer blocked part-way through a write, the later ones mostly blocked
  // at the start of the next.
  std::string read_back;
  char buffer[4096];
  for (;;) {
    for (int i = 0; i < 32; ++i) pthread_kill(writer.native_handle(), SIGUSR1);
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    read_back.append(buffer, static_cast<std::size_t>(n));
  }
  writer.join();
  close(fds[0]);
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_GT(signals_heard.load(), 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(read_back.size(), text.size());
  EXPECT_TRUE(read_back == text);
}

TEST(WriteAll, AnswersTheErrorOfTheWriteThatFailed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  EXPECT_EQ(platform::write_all(fds[1], "no reader"), EPIPE);
  sigaction(SIGPIPE, &before, nullptr);
  close(fds[1]);
  EXPECT_EQ(platform::write_all(fds[1], "closed"), EBADF);
}

TEST(WriteAll, NothingToWriteIsDone) {
  EXPECT_EQ(platform::write_all(-1, ""), 0);
}

}  // namespace
