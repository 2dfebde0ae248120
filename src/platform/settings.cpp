/*
 * Finds the user's configuration folder from the environment, passing over a variable that is
 * unset, empty or not an absolute path.
 */
#include "platform/settings.hpp"

#include <cstdlib>

namespace tagsmith::settings {

std::string user_config_dir() {
  const char* config = std::getenv(kConfigHomeVariable);
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv(kHomeVariable);
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

}  // namespace tagsmith::settings
