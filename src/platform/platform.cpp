/*
 * Keeps one global platform, which each ScopedPlatform copies, replaces and later restores;
 * overlapping ones must therefore nest.
 */
#include "platform/platform.hpp"

namespace tagsmith {
namespace {
Platform g_platform;
}

const Platform& platform() { return g_platform; }

ScopedPlatform::ScopedPlatform(const Platform& replacement) : previous_(g_platform) {
  g_platform = replacement;
}

ScopedPlatform::~ScopedPlatform() { g_platform = previous_; }

}  // namespace tagsmith
