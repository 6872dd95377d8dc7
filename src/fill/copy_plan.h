#ifndef DSPAN_FILL_COPY_PLAN_H_
#define DSPAN_FILL_COPY_PLAN_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

/// `total` bytes in loads of at most `most` each, all full but the last; walked, not stored,
/// for it is walked once a file. Nothing when `most` is 0.
class Loads {
 public:
  Loads(std::size_t total, std::size_t most) : total_(most == 0 ? 0 : total), most_(most) {}

  class Iterator {
   public:
    Iterator(std::size_t left, std::size_t most) : left_(left), most_(most) {}
    std::size_t operator*() const { return std::min(left_, most_); }
    Iterator& operator++() {
      left_ -= **this;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    std::size_t left_;
    std::size_t most_;
  };

  Iterator begin() const { return {total_, most_}; }
  Iterator end() const { return {0, most_}; }

 private:
  std::size_t total_;
  std::size_t most_;
};

/// The bytes read in each pass over the copy buffer: `size` in loads of at most `buffer_size`,
/// all full but the last. Nothing for a size of 0 or less.
Loads copy_passes(std::int32_t size, std::size_t buffer_size);

/// The pieces one pass of `chunk` bytes is written in: at most copy_piece_size each, all full
/// but the last.
Loads copy_pieces(std::size_t chunk);

#endif  // DSPAN_FILL_COPY_PLAN_H_
