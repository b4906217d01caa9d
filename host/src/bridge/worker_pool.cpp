/*
 * Runs submitted tasks on a fixed set of threads that take them from one shared queue, oldest
 * first. The destructor sets the stop flag, wakes the threads and joins them once the queue is
 * drained.
 */
#include "bridge/worker_pool.hpp"

#include <spdlog/spdlog.h>

namespace dojova::bridge {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::loop() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // The task runs outside the lock, so others can submit and take work meanwhile. An exception
    // leaving the thread function would end the program.
    try {
      task();
    } catch (const std::exception& e) {
      spdlog::error("command handler failed: {}", e.what());
    } catch (...) {
      spdlog::error("command handler failed");
    }
  }
}

}  // namespace dojova::bridge
