// Watches a rectangle of the X screen for exact colours and prints, for each, the wall-clock time
// (ms since the epoch) at which it first appears: one "RRGGBB TIME" line each, as they are seen.
// The benchmark command uses it to see the load badge's dot turn amber (the page's first paint)
// and then green (Ready) in the shipped app, which has no automation to ask the page directly.
//   dovro_bench_ready_watch X Y WIDTH HEIGHT RRGGBB[,RRGGBB...] TIMEOUT_MS
// Exits 0 once the last colour of the list is seen (earlier ones never seen are not printed),
// 1 on timeout, 2 on bad arguments or no display.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<unsigned long> ParseColours(const std::string& list) {
  std::vector<unsigned long> colours;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    colours.push_back(std::strtoul(list.substr(start, comma - start).c_str(), nullptr, 16));
    start = comma + 1;
  }
  return colours;
}

bool Contains(XImage* image, int width, int height, unsigned long colour) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) == colour) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: dovro_bench_ready_watch X Y WIDTH HEIGHT RRGGBB[,RRGGBB...] TIMEOUT_MS\n", stderr);
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  const std::vector<unsigned long> colours = ParseColours(argv[5]);
  std::vector<bool> seen(colours.size(), false);
  const auto timeout = std::chrono::milliseconds(std::atol(argv[6]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || width <= 0 || height <= 0) {
    std::fputs("dovro_bench_ready_watch: no display or empty rectangle\n", stderr);
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  // Started beside the app, so say when watching began: the caller starts the app after this.
  std::puts("watching");
  std::fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    XImage* image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
    if (image != nullptr) {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      const double at = std::chrono::duration<double, std::milli>(now).count();
      bool last_seen = false;
      for (std::size_t i = 0; i < colours.size(); ++i) {
        if (seen[i] || !Contains(image, width, height, colours[i])) continue;
        seen[i] = true;
        std::printf("%06lx %.1f\n", colours[i], at);
        last_seen = last_seen || i + 1 == colours.size();
      }
      std::fflush(stdout);
      XDestroyImage(image);
      if (last_seen) {
        XCloseDisplay(display);
        return 0;
      }
    }
    // A short pause keeps the poll from starving the app of the machine's few cores.
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  XCloseDisplay(display);
  return 1;
}
