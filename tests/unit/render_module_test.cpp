// The PDF module the label programs open on first use: where it is looked
// for, what it draws, and what is told when it is missing or broken.
#include "print/cups/render_module.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label/glyphs.hpp"
#include "label/label_model.hpp"
#include "support/example_label.hpp"
#include "support/temp_dir.hpp"

#ifndef RENDER_MODULE_PATH
#error "RENDER_MODULE_PATH must name the built PDF module"
#endif
// Where cmake --install puts the programs and the module under its prefix
// (bin and lib/tagsmith/modules).
#if !defined(TAGSMITH_BIN_DIR) || !defined(TAGSMITH_MODULE_DIR)
#error "TAGSMITH_BIN_DIR and TAGSMITH_MODULE_DIR must name the installed folders"
#endif

namespace tagsmith {
namespace {

using testing_support::TempDir;

// The example label's model, in tagsmt32's frame.
Label example() {
  LabelLines from, to;
  for (std::size_t k = 0; k < 5; ++k) {
    from[k] = line_of_bytes(testing_support::kExampleHeader[k]);
    to[k] = line_of_bytes(testing_support::kExampleAddress[k]);
  }
  return make_label(double_line_glyphs, from, to);
}

TEST(RenderModule, LookedForBesideBinThenBesideTheProgram) {
  // The prefix is found by taking the program's name and its folder off the path, which leaves
  // /opt/ts. The order matters, since the installed module folder is to be tried first. Both
  // macros must be string literals, as they are joined to their neighbours at compile time.
  const std::vector<std::string> want = {"/opt/ts/" TAGSMITH_MODULE_DIR "/tagsmith-pdf.so",
                                         "/opt/ts/" TAGSMITH_BIN_DIR "/tagsmith-pdf.so"};
  EXPECT_EQ(render_module_places("/opt/ts/" TAGSMITH_BIN_DIR "/tagsmt32"), want);
}

TEST(RenderModule, DrawsTheExampleLabelAsAPdf) {
  // The first place does not exist, so this also shows that the search goes on to the next one.
  const RenderModule module({"/nonexistent/tagsmith-pdf.so", RENDER_MODULE_PATH});
  ASSERT_TRUE(module.loaded()) << module.problem();
  const LabelPdf out = module.label_pdf(example());
  EXPECT_EQ(out.error, "");
  ASSERT_GT(out.pdf.size(), 1000U);
  EXPECT_EQ(out.pdf.substr(0, 5), "%PDF-");
  // The search starts 16 bytes before the end, so the end mark must stand in the file's tail. The
  // size check above keeps that subtraction from wrapping round.
  EXPECT_NE(out.pdf.find("%%EOF", out.pdf.size() - 16), std::string::npos);
}

TEST(RenderModule, ALabelItCannotDrawIsTold) {
  const RenderModule module({RENDER_MODULE_PATH});
  ASSERT_TRUE(module.loaded()) << module.problem();
  // Zero, a negative width and the first width past the upper limit of 1358.
  for (const int width : {0, -3, 1359}) {
    Label label = example();
    label.width = width;
    const LabelPdf out = module.label_pdf(label);
    EXPECT_EQ(out.pdf, "");
    EXPECT_EQ(out.error, "the label is " + std::to_string(width) +
                             " columns wide; tagsmith draws labels 1 to 1358 columns wide");
  }
}

TEST(RenderModule, AMissingModuleIsToldWithWhereItWasLookedFor) {
  const RenderModule module(render_module_places("/opt/none/" TAGSMITH_BIN_DIR "/tagsmt32"));
  EXPECT_FALSE(module.loaded());
  // Two places were tried, but the message names just the module folder, where an installation
  // would put it.
  EXPECT_EQ(
      module.problem(),
      "Tagsmith's PDF module (tagsmith-pdf.so) is not installed in /opt/none/" TAGSMITH_MODULE_DIR);
  // A module that did not load can still be asked for a label; it answers with an empty PDF and
  // the load problem as the error.
  const LabelPdf out = module.label_pdf(example());
  EXPECT_EQ(out.pdf, "");
  EXPECT_EQ(out.error, module.problem());
}

TEST(RenderModule, AFileThatIsNotALibraryIsTold) {
  const TempDir dir;
  dir.write("tagsmith-pdf.so", "not a library\n");
  const RenderModule module({dir.file("tagsmith-pdf.so")});
  EXPECT_FALSE(module.loaded());
  // Only the beginning is compared, because the reason after the colon is worded by the system's
  // loader.
  EXPECT_EQ(module.problem().rfind(dir.file("tagsmith-pdf.so") + " cannot be loaded: ", 0), 0U)
      << module.problem();
}

}  // namespace
}  // namespace tagsmith
