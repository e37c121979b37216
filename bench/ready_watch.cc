// Watches a rectangle of the X screen for one exact colour and prints the wall-clock time (ms
// since the epoch) at which it first appears. The benchmark command uses it to see the load
// badge's dot turn green in the shipped app, which has no automation to ask the page directly.
//   dovro_bench_ready_watch X Y WIDTH HEIGHT RRGGBB TIMEOUT_MS
// Exits 0 after printing, 1 on timeout, 2 on bad arguments or no display.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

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
    std::fputs("usage: dovro_bench_ready_watch X Y WIDTH HEIGHT RRGGBB TIMEOUT_MS\n", stderr);
    return 2;
  }
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  const unsigned long colour = std::strtoul(argv[5], nullptr, 16);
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
      const bool found = Contains(image, width, height, colour);
      XDestroyImage(image);
      if (found) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%.1f\n", std::chrono::duration<double, std::milli>(now).count());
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
