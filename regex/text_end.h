// Where the walk's text ends: at a length the caller gives, or at the
// text's NUL, looked for only as far as a question about the end needs, so
// that a loop over every match reads the text once rather than measuring
// its rest on every call.
#ifndef FLATTEN_REGEX_TEXT_END_H
#define FLATTEN_REGEX_TEXT_END_H

#include <climits>
#include <cstddef>

class TextEnd {
 public:
  // The text ends at `length`, which lies within it.
  static TextEnd at(int length) { return TextEnd(nullptr, length, length); }
  // The text ends at its NUL, which lies at or after `from`.
  static TextEnd at_nul(const char* text, int from) {
    return TextEnd(reinterpret_cast<const unsigned char*>(text), from, -1);
  }
  // As at_nul, with the NUL looked for at once.
  static TextEnd measured(const char* text, int from) {
    TextEnd end = at_nul(text, from);
    end.within_slow(static_cast<long long>(INT_MAX) + 1);
    return end;
  }

  // Positions up to this one need no question: they lie within the text,
  // or, while the NUL has not been met, the walk (which never steps over
  // it) can reach them without overflowing an int.
  int sure() const { return sure_; }
  // Whether p is at most the text's length. False too when the text is too
  // long for int positions.
  bool within(long long p) { return p <= known_ || within_slow(p); }
  // Whether p, which lies within the text, is its end.
  bool at_end(int p) const { return length_ >= 0 ? p == length_ : text_[p] == 0; }
  // Whether the text was found longer than int positions can address; no
  // match is then reported.
  bool too_long() const { return too_long_; }
  // Bytes read to look for the NUL.
  std::size_t measured() const { return measured_; }

 private:
  // Room for the longest step a consuming edge takes.
  static constexpr int kFar = INT_MAX - 256;

  TextEnd(const unsigned char* text, int known, int length)
      : text_(text), known_(known), length_(length), sure_(length >= 0 ? length : kFar) {}
  bool within_slow(long long p);
  void found(const unsigned char* nul);

  const unsigned char* text_;
  int known_;   // the text is at least this long
  int length_;  // -1 until the NUL is met
  int sure_;
  bool too_long_ = false;
  std::size_t measured_ = 0;
};

#endif  // FLATTEN_REGEX_TEXT_END_H
