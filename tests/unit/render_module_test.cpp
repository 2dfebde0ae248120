// The PDF module the label programs open on first use: where it is looked
// for, what it draws, and what is told when it is missing or broken.
#include "print/cups/render_module.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(RenderModule, LookedForBesideBinThenBesideTheProgram) {
  const std::vector<std::string> want = {"/opt/ts/" TAGSMITH_MODULE_DIR "/tagsmith-pdf.so",
                                         "/opt/ts/" TAGSMITH_BIN_DIR "/tagsmith-pdf.so"};
  EXPECT_EQ(render_module_places("/opt/ts/" TAGSMITH_BIN_DIR "/tagsmt32"), want);
}

TEST(RenderModule, DrawsTheExampleLabelAsAPdf) {
  const RenderModule module({"/nonexistent/tagsmith-pdf.so", RENDER_MODULE_PATH});
  ASSERT_TRUE(module.loaded()) << module.problem();
  const LabelPdf out =
      module.label_pdf(testing_support::example_label(testing_support::kDoubleFrame));
  EXPECT_EQ(out.error, "");
  ASSERT_GT(out.pdf.size(), 1000U);
  EXPECT_EQ(out.pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(out.pdf.find("%%EOF", out.pdf.size() - 16), std::string::npos);
}

TEST(RenderModule, AStreamThatPrintsNothingIsTold) {
  const RenderModule module({RENDER_MODULE_PATH});
  ASSERT_TRUE(module.loaded()) << module.problem();
  for (const std::string& stream : {std::string(), std::string("\x1b@\x1bG\x1bH", 6)}) {
    const LabelPdf out = module.label_pdf(stream);
    EXPECT_EQ(out.pdf, "");
    EXPECT_EQ(out.error, "the label prints nothing");
  }
}

TEST(RenderModule, AMissingModuleIsToldWithWhereItWasLookedFor) {
  const RenderModule module(render_module_places("/opt/none/" TAGSMITH_BIN_DIR "/tagsmt32"));
  EXPECT_FALSE(module.loaded());
  EXPECT_EQ(
      module.problem(),
      "Tagsmith's PDF module (tagsmith-pdf.so) is not installed in /opt/none/" TAGSMITH_MODULE_DIR);
  const LabelPdf out = module.label_pdf("x\f");
  EXPECT_EQ(out.pdf, "");
  EXPECT_EQ(out.error, module.problem());
}

TEST(RenderModule, AFileThatIsNotALibraryIsTold) {
  const TempDir dir;
  dir.write("tagsmith-pdf.so", "not a library\n");
  const RenderModule module({dir.file("tagsmith-pdf.so")});
  EXPECT_FALSE(module.loaded());
  EXPECT_EQ(module.problem().rfind(dir.file("tagsmith-pdf.so") + " cannot be loaded: ", 0), 0U)
      << module.problem();
}

}  // namespace
}  // namespace tagsmith
