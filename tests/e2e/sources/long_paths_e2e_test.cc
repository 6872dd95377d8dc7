// A source path may be as long as the host allows: it is copied and listed like any other, and
// the window shows it whole over as many lines as it needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/set_run.h"
#include "pty/temp_tree.h"

namespace {

using Names = std::vector<std::string>;

class LongPathTest : public set_run::SetTest {};

TEST_F(LongPathTest, DeepSourcesAreCopiedListedAndShownWhole) {
  // Folder names as long as the host takes, so the paths reach far past a window message.
  const struct {
    std::string folder;  ///< under C:\, '/' between its levels
    std::size_t size;
  } sources[] = {
      {std::string(60, 'a'), 12 * 1024},
      {std::string(250, 'F') + "/" + std::string(40, 'G'), 11 * 1024},
      {std::string(250, 'H') + "/" + std::string(250, 'I') + "/" + std::string(200, 'J'),
       10 * 1024},
  };
  std::vector<std::string> specifications;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < std::size(sources); ++i) {
    const std::string name = "F" + std::to_string(i) + ".TXT";
    add(sources[i].folder + "/" + name, sources[i].size, a_time, static_cast<unsigned>(i + 1));
    std::string folder = sources[i].folder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    specifications.push_back("C:\\" + folder + "\\*.*");
    paths.push_back("C:\\" + folder + "\\" + name);
  }
  set_run::SetRun& run = run_session("N", specifications);

  // One file a disk; each disk's file shows in full at the next request.
  EXPECT_EQ(run.asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(run.session().output().find("left out"), std::string::npos);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    SCOPED_TRACE(path.size());
    Names lines;
    for (std::size_t at = 0; at < path.size(); at += 38) {
      std::string line = path.substr(at, 38);
      line.resize(38, ' ');
      lines.push_back(line);
    }
    if (i + 1 < paths.size()) {
      EXPECT_NE(std::search(run.shown.begin(), run.shown.end(), lines.begin(), lines.end()),
                run.shown.end())
          << "the path's " << lines.size() << " lines, one after the other";
    }
    const int disk = static_cast<int>(i + 1);
    const std::string name = "F" + std::to_string(i) + ".TXT";
    EXPECT_EQ(pty::read_file(on_disk(disk, name)),
              pty::read_file(source(sources[i].folder + "/" + name)));
  }
  EXPECT_EQ(index_on(3), (Names{"       F0.TXT  8-27-1992  9: 5    12288   1",
                                "       F1.TXT  8-27-1992  9: 5    11264   2",
                                "       F2.TXT  8-27-1992  9: 5    10240   3"}));
}

}  // namespace
