// Texts placed so that a reader that looks one byte too far is caught:
// before a page that cannot be read (it faults), or in a heap block of
// exactly their size (the sanitizers and valgrind report it).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace gctest {

class GuardedPages {
 public:
  GuardedPages() {
    page_ = size_t(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    if (base_) mprotect(base_ + 2 * page_, page_, PROT_NONE);
  }
  ~GuardedPages() {
    if (base_) munmap(base_, 3 * page_);
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;
  // Copies s (with its NUL) so that the NUL is the last readable byte.
  char* atEnd(const std::string& s) {
    char* at = base_ + 2 * page_ - s.size() - 1;
    std::memcpy(at, s.c_str(), s.size() + 1);
    return at;
  }
  // Copies the bytes of s without a NUL so that its last byte is the last
  // readable one.
  char* bytesAtEnd(const std::string& s) {
    char* at = base_ + 2 * page_ - s.size();
    std::memcpy(at, s.data(), s.size());
    return at;
  }
  // Copies s (with its NUL) to the given offset from the first page.
  char* at(size_t offset, const std::string& s) {
    std::memcpy(base_ + offset, s.c_str(), s.size() + 1);
    return base_ + offset;
  }
  bool ok() const { return base_ != nullptr; }
  size_t page() const { return page_; }

 private:
  size_t page_ = 0;
  char* base_ = nullptr;
};

// A text with its NUL in a heap block of exactly their bytes.
class ExactBlock {
 public:
  explicit ExactBlock(const std::string& text) : bytes_(new char[text.size() + 1]) {
    std::memcpy(bytes_.get(), text.c_str(), text.size() + 1);
  }
  const char* get() const { return bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
};

} // namespace gctest
