// A file replaced piece by piece as a document is made: the old file stays
// whole until the new one is complete, and only the temporary file beside
// it ever holds a part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/replace_file.hpp"
#include "support/temp_dir.hpp"

namespace tagsmith {
namespace {

using testing_support::TempDir;

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(FileReplacement, PiecesWrittenThenCommittedReplaceTheFile) {
  const TempDir dir;
  dir.write("out.pdf", "old document");
  ::chmod(dir.file("out.pdf").c_str(), 0640);
  auto opened = FileReplacement::open(dir.file("out.pdf"));
  ASSERT_TRUE(opened) << opened.error().message;
  FileReplacement& file = **opened;
  ASSERT_TRUE(file.write("page one;"));
  ASSERT_TRUE(file.write("page two"));
  // The old file is whole until the commit; the pieces are beside it.
  EXPECT_EQ(dir.read("out.pdf"), "old document");
  EXPECT_EQ(names_in(dir.path()).size(), 2u);
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(dir.read("out.pdf"), "page one;page two");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.pdf"});
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("out.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FileReplacement, DroppedUncommittedTheOldFileStaysAndNothingIsLeft) {
  const TempDir dir;
  dir.write("out.pdf", "old document");
  {
    auto opened = FileReplacement::open(dir.file("out.pdf"));
    ASSERT_TRUE(opened);
    ASSERT_TRUE((*opened)->write("half a docu"));
  }
  EXPECT_EQ(dir.read("out.pdf"), "old document");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(FileReplacement, ANewFileIsMadeOnlyAtTheCommit) {
  const TempDir dir;
  auto opened = FileReplacement::open(dir.file("new.pdf"));
  ASSERT_TRUE(opened);
  ASSERT_TRUE((*opened)->write("all of it"));
  EXPECT_FALSE(dir.exists("new.pdf"));
  ASSERT_TRUE((*opened)->commit());
  EXPECT_EQ(dir.read("new.pdf"), "all of it");
}

TEST(FileReplacement, AFolderThatDoesNotExistIsRefusedAtOnce) {
  const TempDir dir;
  const auto opened = FileReplacement::open(dir.file("no/such/out.pdf"));
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().message, "");
}

}  // namespace
}  // namespace tagsmith
