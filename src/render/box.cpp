#include "render/box.hpp"

#include <array>

namespace render {
namespace {

// Left, right, up, down for 0xB3 to 0xDA.
constexpr std::array<BoxArms, 0xDA - 0xB3 + 1> kArms = {{
    {0, 0, 1, 1},  // B3 │
    {1, 0, 1, 1},  // B4 ┤
    {2, 0, 1, 1},  // B5 ╡
    {1, 0, 2, 2},  // B6 ╢
    {1, 0, 0, 2},  // B7 ╖
    {2, 0, 0, 1},  // B8 ╕
    {2, 0, 2, 2},  // B9 ╣
    {0, 0, 2, 2},  // BA ║
    {2, 0, 0, 2},  // BB ╗
    {2, 0, 2, 0},  // BC ╝
    {1, 0, 2, 0},  // BD ╜
    {2, 0, 1, 0},  // BE ╛
    {1, 0, 0, 1},  // BF ┐
    {0, 1, 1, 0},  // C0 └
    {1, 1, 1, 0},  // C1 ┴
    {1, 1, 0, 1},  // C2 ┬
    {0, 1, 1, 1},  // C3 ├
    {1, 1, 0, 0},  // C4 ─
    {1, 1, 1, 1},  // C5 ┼
    {0, 2, 1, 1},  // C6 ╞
    {0, 1, 2, 2},  // C7 ╟
    {0, 2, 2, 0},  // C8 ╚
    {0, 2, 0, 2},  // C9 ╔
    {2, 2, 2, 0},  // CA ╩
    {2, 2, 0, 2},  // CB ╦
    {0, 2, 2, 2},  // CC ╠
    {2, 2, 0, 0},  // CD ═
    {2, 2, 2, 2},  // CE ╬
    {2, 2, 1, 0},  // CF ╧
    {1, 1, 2, 0},  // D0 ╨
    {2, 2, 0, 1},  // D1 ╤
    {1, 1, 0, 2},  // D2 ╥
    {0, 1, 2, 0},  // D3 ╙
    {0, 2, 1, 0},  // D4 ╘
    {0, 2, 0, 1},  // D5 ╒
    {0, 1, 0, 2},  // D6 ╓
    {1, 1, 2, 2},  // D7 ╫
    {2, 2, 1, 1},  // D8 ╪
    {1, 0, 1, 0},  // D9 ┘
    {0, 1, 0, 1},  // DA ┌
}};

// The strokes along one axis, as (along, across) pairs the caller maps to x
// and y. `neg` and `pos` are the arms along the axis, `side_neg` and
// `side_pos` the arms across it.
template <typename Emit>
void axis_strokes(int neg, int pos, int side_neg, int side_pos, double half, double gap,
                  Emit emit) {
  const int kind = neg > pos ? neg : pos;
  if (kind == 0) return;
  const int across = side_neg > side_pos ? side_neg : side_pos;
  const bool across_through = side_neg != 0 && side_pos != 0;
  const int count = kind == 2 ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    const double o = kind == 2 ? (i == 0 ? -gap : gap) : 0.0;
    const int side = o < 0 ? side_neg : o > 0 ? side_pos : 0;
    if (neg != 0 && pos != 0) {
      if (side == 2) {  // a double line past a double arm: broken either side of it
        emit(-half, o, -gap, o);
        emit(gap, o, half, o);
      } else {
        emit(-half, o, half, o);
      }
      continue;
    }
    // Where an arm from one side stops short of the centre.
    double stop = 0;  // at a single line across, or at the centre
    if (across == 2) {
      if (kind == 1) {
        stop = across_through ? gap : -gap;  // up to the near line, or round the corner
      } else {
        stop = side != 0 ? gap : -gap;  // the inner stroke of a corner, or the outer
      }
    }
    if (pos != 0) emit(stop, o, half, o);
    if (neg != 0) emit(-half, o, -stop, o);
  }
}

}  // namespace

BoxArms box_arms(std::uint8_t byte) {
  if (byte < 0xB3 || byte > 0xDA) return {};
  return kArms[byte - 0xB3];
}

void add_box_segments(BoxArms arms, double hw, double hh, double gap, double cx, double cy,
                      std::vector<Segment>& out) {
  axis_strokes(arms.left, arms.right, arms.up, arms.down, hw, gap,
               [&](double a0, double c0, double a1, double c1) {
                 out.push_back({cx + a0, cy + c0, cx + a1, cy + c1});
               });
  axis_strokes(arms.up, arms.down, arms.left, arms.right, hh, gap,
               [&](double a0, double c0, double a1, double c1) {
                 out.push_back({cx + c0, cy + a0, cx + c1, cy + a1});
               });
}

std::vector<Segment> box_segments(BoxArms arms, double hw, double hh, double gap) {
  std::vector<Segment> out;
  add_box_segments(arms, hw, hh, gap, 0, 0, out);
  return out;
}

}  // namespace render
