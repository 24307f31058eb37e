// dosvm_swap_helper A B STOPFILE SECONDS: the host process of the race_host
// case. Swaps the names A and B (a directory and a link to outside the root)
// with one atomic exchange after another, until STOPFILE exists or SECONDS
// have passed; it leaves them as they were.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: dosvm_swap_helper A B STOPFILE SECONDS\n");
    return 64;
  }
  auto exchange = [&] { return renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0; };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
  long swaps = 0;
  while (access(argv[3], F_OK) != 0 && std::chrono::steady_clock::now() < end) {
    if (!exchange()) {
      std::perror("dosvm_swap_helper: exchange");
      return 1;
    }
    swaps++;
  }
  if (swaps % 2 && !exchange()) return 1;
  return 0;
}
