/*
 * Runs a callable on a pthread whose stack size the caller picks and blocks until it returns,
 * turning each pthread error code into an Error.
 */
#include <pthread.h>

#include <cstring>

#include "util/thread_with_stack.hpp"

namespace dojova {
namespace {

void* trampoline(void* arg) {
  (*static_cast<std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> fn) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return Error{std::strerror(rc)};
  struct AttrGuard {
    pthread_attr_t* a;
    ~AttrGuard() { pthread_attr_destroy(a); }
  } guard{&attr};
  if (int rc = pthread_attr_setstacksize(&attr, stack_bytes); rc != 0) {
    return Error{std::strerror(rc)};
  }
  pthread_t thread;
  // The thread gets the address of the local `fn`, so this frame has to stay alive until the join
  // below.
  if (int rc = pthread_create(&thread, &attr, trampoline, &fn); rc != 0) {
    return Error{std::strerror(rc)};
  }
  if (int rc = pthread_join(thread, nullptr); rc != 0) return Error{std::strerror(rc)};
  return {};
}

}  // namespace dojova
