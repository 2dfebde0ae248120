/*
 * Starts the shared label program main with the kTagsmt32 settings.
 */
#include "label_programs/label_program.hpp"

int main(int argc, char** argv) {
  return tagsmith::label_program_main(tagsmith::kTagsmt32, argc, argv);
}
