/*
 * Runs dspan on a terminal of its own, with the drives given through environment variables,
 * answers its prompts and reads the results from the screen and the disks. run_to_end drives a
 * session: at each key wait it records the message lines, reads the prompt row and then inserts a
 * disk, presses Enter or answers a question. SetTest owns the sources, the disks and at most one
 * run, which start replaces.
 */
#include "harness/set_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "pty/test_support.h"

namespace set_run {

pty::Options set_options(const pty::DiskSet& disks, const std::string& sources,
                         std::vector<std::string> args, const std::string& disk_size,
                         const Environment& more) {
  pty::Options options;
  options.args = std::move(args);
  options.env = {{"DSPAN_DRIVE_A", disks.drive_root()},
                 {"DSPAN_DRIVE_A_SIZE", disk_size},
                 {"DSPAN_DRIVE_C", sources}};
  options.env.insert(options.env.end(), more.begin(), more.end());
  return options;
}

// Only a reference to the disks is kept, so they must outlive the run; SetTest declares run_ after
// disks_ and thus destroys it first.
SetRun::SetRun(pty::DiskSet& disks, const std::string& sources, std::vector<std::string> args,
               const std::string& disk_size, const Environment& more)
    : disks_(disks), session_(set_options(disks, sources, std::move(args), disk_size, more)) {}

SetRun::SetRun(pty::DiskSet& disks, pty::Options options)
    : disks_(disks), session_(std::move(options)) {}

int SetRun::disk_asked() const {
  const std::string row = session_.row_text(prompt_row);
  constexpr std::string_view request = "Please insert disk ";
  const std::size_t at = row.find(request);
  if (at == std::string::npos)
    return 0;
  // stoi skips leading blanks and stops at the first character that is no digit: "12 " gives 12
  // and "3 i" gives 3.
  return std::stoi(row.substr(at + request.size(), 3));
}

bool SetRun::prompts(std::string_view text) const {
  return session_.row_text(prompt_row).find(text) != std::string::npos;
}

void SetRun::press(std::string_view key) {
  // Measured before the key is sent; measured afterwards, a quick answer could already be counted
  // and the wait would miss it.
  const std::size_t before = session_.output().size();
  session_.send(key);
  ASSERT_TRUE(session_.wait_until([before](const pty::PtySession& s) {
    return s.output().size() > before;
  })) << "the key was not taken:\n"
      << session_.screen_text();
}

void SetRun::insert_and_press(int disk) {
  // The disk has to be in the drive first, since the program may go on as soon as it gets Enter.
  disks_.insert(disk);
  press(enter);
}

// asked, questions and shown are added to and not cleared here, so they cover the whole run.
int SetRun::run_to_end(std::string_view answers) {
  while (wait_for_key()) {
    // Taken before any key is sent, because the program may repaint the area once it goes on.
    const std::vector<std::string> lines = message_lines();
    shown.insert(shown.end(), lines.begin(), lines.end());
    if (const int disk = disk_asked(); disk != 0) {
      asked.push_back(disk);
      insert_and_press(disk);
    } else if (prompts("Press any key")) {
      press(enter);
    } else {
      // No box: the delete-or-rename question, read straight from the keyboard.
      questions.push_back(last_message_lines(2));
      // With answers "RD" the first question gets R, the second D and each later one the default
      // D.
      const char answer = answers.empty() ? 'D' : answers.front();
      if (!answers.empty())
        answers.remove_prefix(1);
      press(std::string_view(&answer, 1));
    }
  }
  return session_.wait_exit();
}

std::vector<std::string> SetRun::message_lines() const {
  std::vector<std::string> lines;
  // Gives 12 lines of 38 cells each. Blank cells on the right are kept, so text compared with a
  // whole line must be padded to the same width.
  for (int row = 7; row <= 18; ++row) {
    std::string line;
    for (int column = 21; column <= 58; ++column)
      line += session_.cell(row, column).text;
    lines.push_back(line);
  }
  return lines;
}

std::string SetRun::last_message_lines(std::size_t count) const {
  const std::vector<std::string> lines = message_lines();
  std::size_t end = lines.size();
  // Blank lines at the bottom are left out first; blank lines between others still count.
  while (end > 0 && lines[end - 1].find_first_not_of(' ') == std::string::npos)
    --end;
  std::string joined;
  for (std::size_t i = end >= count ? end - count : 0; i < end; ++i)
    joined += lines[i];
  return joined;
}

std::vector<std::string> SetRun::summary() const {
  const std::vector<std::string> lines = message_lines();
  // Written as i + 4 so that nothing unsigned is subtracted. With 12 lines i stops at 8, the last
  // place with three more lines below the heading.
  for (std::size_t i = 0; i + 4 <= lines.size(); ++i) {
    if (lines[i].find("Files moved this session.") != std::string::npos) {
      return {lines.begin() + static_cast<std::ptrdiff_t>(i),
              lines.begin() + static_cast<std::ptrdiff_t>(i + 4)};
    }
  }
  return {};
}

bool SetRun::wrote_line(std::string_view line) const {
  // The CR ties the match to the end of a line; other text may stand before it on the same line.
  return session_.output().find(std::string(line) + "\r") != std::string::npos;
}

bool SetRun::showed(std::string_view line) const {
  // Compares whole lines, so `line` needs its trailing blanks, and finds only what run_to_end has
  // recorded.
  return std::find(shown.begin(), shown.end(), line) != shown.end();
}

pty::PlainRun run_plain(const pty::DiskSet& disks, const std::string& sources,
                        std::vector<std::string> args, const std::string& disk_size,
                        std::string_view input, const Environment& more) {
  return pty::run_without_terminal(set_options(disks, sources, std::move(args), disk_size, more),
                                   input);
}

std::vector<std::pair<std::string, std::string>> snapshot(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : pty::list_dir(directory)) {
    files.emplace_back(name, pty::read_file(directory + "/" + name));
  }
  return files;
}

std::vector<std::pair<std::string, std::string>> disk_tree(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& name : pty::list_dir(directory)) {
    const std::string path = directory + "/" + name;
    struct stat info {};
    // lstat does not follow links, so a link is listed as special even when it points to a
    // directory, and the recursion cannot go round in a loop.
    if (::lstat(path.c_str(), &info) != 0) {
      entries.emplace_back(name, "<gone>");
    } else if (S_ISDIR(info.st_mode)) {
      // A directory gets its own entry, so an empty one shows too: SUB holding X gives SUB/ and
      // then SUB/X.
      entries.emplace_back(name + "/", "<directory>");
      for (auto& [below, content] : disk_tree(path))
        entries.emplace_back(name + "/" + below, std::move(content));
    } else if (S_ISREG(info.st_mode)) {
      entries.emplace_back(name, pty::read_file(path));
    } else {
      entries.emplace_back(name, "<special>");
    }
  }
  return entries;
}

std::vector<std::string> index_lines(const std::string& path) {
  const std::string content = pty::read_file(path);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find("\r\n", at);
    // For "A", CR LF, "B" the second search finds nothing, end becomes 4 and B is kept. Content
    // that ends in CR LF adds no empty last line, and an empty file gives no lines.
    if (end == std::string::npos)
      end = content.size();
    lines.push_back(content.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string time_text(const pty::LocalTime& t) {
  char text[32];
  // Fixed widths with leading zeros make these texts sort in the order of the times.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

void SetTest::SetUp() {
  // File times are set and shown as local times; a fixed zone makes them the same on each host.
  test_support::use_utc();
}

std::string SetTest::on_disk(int disk, std::string_view name) const {
  return disks_.disk(disk) + "/" + std::string(name);
}

void SetTest::add(std::string_view name, std::size_t size, pty::LocalTime when, unsigned seed) {
  pty::write_sized_file(source(name), size, seed);
  // Has to follow the write, which would otherwise set the time to now.
  pty::set_mtime(source(name), when);
}

SetRun& SetTest::start(std::string_view mode, const std::vector<std::string>& specifications,
                       const std::string& disk_size) {
  std::vector<std::string> args = {std::string(mode), "A:"};
  args.insert(args.end(), specifications.begin(), specifications.end());
  // Ends the previous run; references to it that start returned earlier are no longer valid.
  run_.reset();
  run_.emplace(disks_, sources_.path(), args, disk_size);
  return *run_;
}

SetRun& SetTest::run_session(std::string_view mode, const std::vector<std::string>& specifications,
                             std::string_view answers, const std::string& disk_size) {
  SetRun& run = start(mode, specifications, disk_size);
  // These checks do not stop the test, so the run is returned even after a failure; a caller that
  // depends on success has to check HasFailure.
  EXPECT_EQ(run.run_to_end(answers), 0) << run.session().screen_text();
  EXPECT_TRUE(run.wrote_line("/DSPAN: $End")) << run.session().output();
  return run;
}

std::vector<std::string> SetTest::index_on(int disk) const {
  return index_lines(on_disk(disk, "DSPAN.$$$"));
}

std::vector<int> SetTest::disks_with_index(int disks) const {
  std::vector<int> found;
  for (int disk = 1; disk <= disks; ++disk) {
    // Looks into each disk's own directory, so the disk in the drive does not matter and is not
    // changed.
    if (pty::file_exists(on_disk(disk, "DSPAN.$$$")))
      found.push_back(disk);
  }
  return found;
}

}  // namespace set_run
