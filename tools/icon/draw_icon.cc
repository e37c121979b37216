#include "draw_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dovro_tools {
namespace {

struct Vec {
  double x, y;
};

struct Color {
  double r, g, b;
};

Color Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// Does not clamp t, so callers keep it within 0..1.
Color Mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Signed distances in units of the icon's side (0..1); negative inside.
double Circle(Vec p, Vec c, double r) { return std::hypot(p.x - c.x, p.y - c.y) - r; }

// Measures to a square shrunk by the radius, then subtracts the radius to round the corners. With
// half 0.41 and radius 0.09, the centre gives -0.32 - 0.09 = -0.41 and the middle of a side gives
// 0.09 - 0.09 = 0.
double RoundedSquare(Vec p, Vec c, double half, double radius) {
  const double qx = std::abs(p.x - c.x) - half + radius;
  const double qy = std::abs(p.y - c.y) - half + radius;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
         radius;
}

// h is the nearest point's place along the segment, clamped so the ends come out round. a and b
// must differ, or the division is 0/0.
double Capsule(Vec p, Vec a, Vec b, double r) {
  const Vec pa{p.x - a.x, p.y - a.y}, ba{b.x - a.x, b.y - a.y};
  const double h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0, 1.0);
  return std::hypot(pa.x - ba.x * h, pa.y - ba.y * h) - r;
}

// Premultiplied canvas pixel.
struct Pixel {
  double r = 0, g = 0, b = 0, a = 0;
  // Coverage acts as the opacity of c. At 0.5 over an empty pixel, the stored colour is half of c
  // and a is 0.5.
  void Over(Color c, double coverage) {
    r = c.r * coverage + r * (1 - coverage);
    g = c.g * coverage + g * (1 - coverage);
    b = c.b * coverage + b * (1 - coverage);
    a = coverage + a * (1 - coverage);
  }
};

}  // namespace

std::vector<std::uint8_t> DrawIcon(int size, IconShape shape) {
  const double pixel = 1.0 / size;
  auto cover = [&](double distance) { return std::clamp(0.5 - distance / pixel, 0.0, 1.0); };

  const Vec centre{0.5, 0.5};
  const Vec door{0.5, 0.5};
  const double door_radius = 0.285;
  const Color body_top = Hex(0x24527a), body_bottom = Hex(0x0e2236);
  const Color ring = Hex(0x3c4f63), steel_light = Hex(0xdfe6ec), steel_dark = Hex(0x8d9cab);
  const Color bolt = Hex(0x55687b), dial = Hex(0x1d3347), brass = Hex(0xf0b94a);

  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec p{(x + 0.5) * pixel, (y + 0.5) * pixel};
      Pixel out;

      // Body: the rounded square, lit from above, with a thin brighter rim; or, full bleed, the
      // same light over the whole square with no rim for the platform's shape to cut through.
      if (shape == IconShape::kFullBleed) {
        out.Over(Mix(body_top, body_bottom, p.y), 1.0);
      } else {
        const double body = RoundedSquare(p, centre, 0.41, 0.09);
        out.Over(Mix(body_top, body_bottom, std::clamp((p.y - 0.09) / 0.82, 0.0, 1.0)),
                 cover(body));
        out.Over(Hex(0x3d6f99), cover(std::abs(body + 0.006) - 0.004) * cover(body));
      }

      // Hinges on the left, behind the door's edge.
      for (double hy : {0.39, 0.61}) {
        out.Over(ring, cover(RoundedSquare(p, {door.x - door_radius + 0.005, hy}, 0.035, 0.012)));
      }

      // The door: a dark ring, then a brushed steel face shaded from top left.
      out.Over(ring, cover(Circle(p, door, door_radius)));
      const double shade =
          std::clamp(((p.x - door.x) + (p.y - door.y)) / (2.4 * door_radius) + 0.5, 0.0, 1.0);
      out.Over(Mix(steel_light, steel_dark, shade), cover(Circle(p, door, door_radius - 0.03)));

      // Locking bolts around the face.
      for (int i = 0; i < 12; ++i) {
        const double angle = i * M_PI / 6;
        const Vec c{door.x + 0.215 * std::cos(angle), door.y + 0.215 * std::sin(angle)};
        out.Over(bolt, cover(Circle(p, c, 0.017)));
      }

      // Dial and the three-spoke wheel handle in brass.
      out.Over(dial, cover(Circle(p, door, 0.12)));
      for (int i = 0; i < 3; ++i) {
        const double angle = -M_PI / 2 + i * 2 * M_PI / 3;
        const Vec tip{door.x + 0.165 * std::cos(angle), door.y + 0.165 * std::sin(angle)};
        out.Over(brass, cover(Capsule(p, door, tip, 0.017)));
        out.Over(brass, cover(Circle(p, tip, 0.03)));
      }
      out.Over(brass, cover(Circle(p, door, 0.045)));
      out.Over(dial, cover(Circle(p, door, 0.018)));

      // Back to straight alpha for the file formats and the window system.
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      const double a = out.a;
      auto channel = [&](double premultiplied) {
        return static_cast<std::uint8_t>(
            std::lround(std::clamp(a > 0 ? premultiplied / a : 0.0, 0.0, 1.0) * 255));
      };
      px[0] = channel(out.r);
      px[1] = channel(out.g);
      px[2] = channel(out.b);
      px[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
    }
  }
  return rgba;
}

}  // namespace dovro_tools
