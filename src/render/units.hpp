#pragma once
// Lengths on paper. Cairo draws in points, 72 to the inch.

namespace render {

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kPointsPerMm = kPointsPerInch / 25.4;

// The resolution of a PNG picture unless one is asked for.
inline constexpr double kDefaultDpi = 150;

}  // namespace render
