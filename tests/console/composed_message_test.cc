#include "console/composed_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/test_support.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ComposedMessage, WrapsWordsAndKeepsNamesAsTheyStand) {
  const std::string deep = "C:\\" + std::string(40, 'D') + "\\SUB\\A B.TXT";
  const struct {
    ComposedMessage message;
    Lines lines;
  } cases[] = {
      {ComposedMessage()
           .words("Left out, a base name over 8 characters:")
           .name("C:\\LONGNAME1.TXT"),
       {"Left out, a base name over 8", "characters:", "C:\\LONGNAME1.TXT"}},
      // Exactly 38 stays on one line; the blanks between words are one each.
      {ComposedMessage().words("Left out,  an extension over 3 chars:"),
       {"Left out, an extension over 3 chars:"}},
      {ComposedMessage().words(std::string(38, 'w')), {std::string(38, 'w')}},
      // Blanks in a name are the name's own, leading ones included.
      {ComposedMessage().name(" LEAD.TXT"), {" LEAD.TXT"}},
      // A name wider than a line breaks after its last separator within the line.
      {ComposedMessage().name(deep), {"C:\\", std::string(38, 'D'), "DD\\SUB\\A B.TXT"}},
      {ComposedMessage().name(std::string(80, 'N')),
       {std::string(38, 'N'), std::string(38, 'N'), std::string(4, 'N')}},
      // A word wider than a line goes on from where the line before it stops.
      {ComposedMessage().words("from " + std::string(40, 'x') + " on"),
       {"from", std::string(38, 'x'), "xx on"}},
      {ComposedMessage().words(""), {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.message.lines(), c.lines);
    for (const std::string& line : c.message.lines())
      EXPECT_LE(line.size(), 38u) << line;
  }
}

TEST(ComposedMessage, TextPadsEveryLineButTheLast) {
  const ComposedMessage message = ComposedMessage().words("Drive A: is full").name("A:\\SAVE");
  EXPECT_EQ(message.text(), "Drive A: is full" + std::string(22, ' ') + "A:\\SAVE");
}

TEST(ComposedMessage, ShownLineAfterLineAndLongTextsInWholeWindowLines) {
  Window window;
  window_open(window, "T");
  show_composed(window, ComposedMessage().words("one two").name(""));
  const std::string long_text(300, 'p');
  show_long_text(window, long_text + "END");
  const std::string area = test_support::message_area();
  EXPECT_EQ(area.substr(0, 76), "one two" + std::string(69, ' '));
  // 303 characters, over two window messages, cut every 38: seven full lines and 37 on the
  // eighth, with nothing lost where the first message ends.
  EXPECT_EQ(area.substr(76, 303), long_text + "END");
  EXPECT_EQ(area.substr(379, 38), std::string(38, ' '));
}

}  // namespace
