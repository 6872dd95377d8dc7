/*
 * Hands out the key source in use through one shared pointer, which starts at the keyboard.
 * Replacements may nest, but must end in reverse order, since each puts back the source it found.
 */
#include "console/key_source.h"

#include "dos/screen/keyboard.h"

namespace {

/// The keyboard of the platform.
class Keyboard : public KeySource {
 public:
  int read_key() override { return dos::key_read().key; }
};

KeySource*& current_source() {
  static Keyboard keyboard;
  static KeySource* current = &keyboard;
  return current;
}

}  // namespace

KeySource& key_source() {
  return *current_source();
}

KeySourceReplacement::KeySourceReplacement(KeySource& replacement) : previous_(current_source()) {
  current_source() = &replacement;
}

KeySourceReplacement::~KeySourceReplacement() {
  current_source() = previous_;
}
