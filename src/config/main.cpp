#include <iostream>

#include "config/setup.hpp"

int main() { return tagsmith::run_config(std::cin, std::cout, "tagsmt.cfg"); }
