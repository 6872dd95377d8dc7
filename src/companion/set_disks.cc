#include "companion/set_disks.h"

#include <string>

#include "companion/reports.h"
#include "console/prompt.h"
#include "console/text_fields.h"
#include "dos/disk/find.h"
#include "table/message_text.h"

FilesByDisk files_by_disk(const std::vector<IndexLine>& files) {
  FilesByDisk disks;
  for (const IndexLine& file : files)
    disks[file.disk].push_back(&file);
  return disks;
}

bool may_be_listed_disk(std::string_view set, const std::vector<const IndexLine*>& listed) {
  if (listed.empty())
    return true;
  for (const IndexLine* file : listed) {
    const std::string path = set_path(set, file->name);
    dos::FindRecord found;
    if (dos::find_first(path, path.size(), found) == 0 &&
        (found.attribute & dos::attribute::directory) == 0)
      return true;
  }
  return false;
}

void ask_for_set_disk(Window& window, std::string_view set, int disk,
                      const std::vector<const IndexLine*>& listed) {
  ask_for_disk(window, disk);
  while (!may_be_listed_disk(set, listed)) {
    show_message(window,
                 message_lines({"This is not disk " + number_field(disk, 3) + " of the set:",
                                " it holds none of the files listed", " on that disk."}));
    ask_for_disk(window, disk);
  }
}
