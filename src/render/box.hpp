#pragma once
// The lines of the code page 437 box-drawing characters, so a frame can be
// drawn as strokes that meet their neighbours' at the cell edges.
#include <cstdint>
#include <vector>

namespace render {

// Each arm of a box character: 0 none, 1 a single line, 2 a double line.
struct BoxArms {
  std::uint8_t left = 0, right = 0, up = 0, down = 0;
};

// The arms of a box-drawing byte (0xB3 to 0xDA); none for any other.
BoxArms box_arms(std::uint8_t byte);

struct Segment {
  double x0, y0, x1, y1;
};

// The straight strokes of a box character in a cell of half-width hw and
// half-height hh, centred on the origin (y grows downwards). A double line
// is two strokes `gap` either side of the centre line.
std::vector<Segment> box_segments(BoxArms arms, double hw, double hh, double gap);
// The same centred on (cx, cy), added to `out`.
void add_box_segments(BoxArms arms, double hw, double hh, double gap, double cx, double cy,
                      std::vector<Segment>& out);

}  // namespace render
