#pragma once

#include <cstddef>
#include <functional>

#include "util/result.hpp"

namespace dojova {

/// Runs `fn` on a new thread with the given stack size and waits for it to finish.
Result<void> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> fn);

}  // namespace dojova
