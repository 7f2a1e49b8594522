/* bench_bare: the least a full-screen program can do in the start-up
 * benchmark, to set nvman's figures beside. It takes the terminal over (raw
 * mode, the alternate screen), draws one frame of 80 x 25 shade characters
 * in UTF-8, waits for the first Enter and gives the terminal back. Built as
 * C it loads the C library alone; built as C++ (-x c++) it makes its frame
 * with the C++ runtime, so that the shared libstdc++ is loaded and
 * relocated as in any C++ program: what is left between that and nvman is
 * nvman's own. */
#include <string.h>
#include <termios.h>
#include <unistd.h>

#ifdef __cplusplus
#include <string>
#endif

static void Send(const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t w = write(1, bytes, n);
    if (w <= 0) return;
    bytes += w;
    n -= (size_t)w;
  }
}

int main(void) {
  struct termios saved, raw;
  const int tty = tcgetattr(0, &saved) == 0;
  if (tty) {
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  static const char begin[] = "\x1b[?1049h\x1b[H\x1b[37;40m";
  static const char shade[] = "\xe2\x96\x91";
#ifdef __cplusplus
  std::string frame(begin);
  for (int i = 0; i < 80 * 25; ++i) frame += shade;
  Send(frame.data(), frame.size());
#else
  static char frame[sizeof begin + 3 * 80 * 25];
  size_t n = sizeof begin - 1;
  memcpy(frame, begin, n);
  for (int i = 0; i < 80 * 25; ++i, n += 3) memcpy(frame + n, shade, 3);
  Send(frame, n);
#endif
  char key[64];
  ssize_t got;
  while ((got = read(0, key, sizeof key)) > 0 && memchr(key, '\r', (size_t)got) == NULL) {
  }
  static const char end[] = "\x1b[0m\x1b[2J\x1b[?1049l";
  Send(end, sizeof end - 1);
  if (tty) tcsetattr(0, TCSANOW, &saved);
  return 0;
}
