#ifndef DSPAN_CONSOLE_KEY_SOURCE_H_
#define DSPAN_CONSOLE_KEY_SOURCE_H_

/// Where the keys the prompts wait for come from: the keyboard, unless a replacement stands in
/// for it (a test's answers, given in the run's own thread at each wait).
class KeySource {
 public:
  KeySource() = default;
  KeySource(const KeySource&) = delete;
  KeySource& operator=(const KeySource&) = delete;
  virtual ~KeySource() = default;

  /// Waits for one key and returns its code (0 for an extended key).
  virtual int read_key() = 0;
};

/// The source in use: the keyboard unless another was put in its place.
KeySource& key_source();

/// Puts `replacement` in place of the source in use for as long as it lives.
class KeySourceReplacement {
 public:
  explicit KeySourceReplacement(KeySource& replacement);
  KeySourceReplacement(const KeySourceReplacement&) = delete;
  KeySourceReplacement& operator=(const KeySourceReplacement&) = delete;
  ~KeySourceReplacement();

 private:
  KeySource* previous_;
};

#endif  // DSPAN_CONSOLE_KEY_SOURCE_H_
