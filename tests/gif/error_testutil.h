#pragma once
// The one error helper of the codec's tests.
#include <exception>
#include <functional>
#include <string>

namespace giftest {

// The text of the exception f raises, or "" when it raises none. Only failures of type E count: any
// other escapes, and fails the test as an unexpected exception.
template <class E = std::exception>
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

}  // namespace giftest
