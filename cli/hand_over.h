#pragma once
// The one way velmora-cli hands work from one thread to another: values in
// the order given, with a bound on how many may wait (the memory held), and
// a close that ends both sides.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace velmora::cli {

template <typename T>
class HandOver {
public:
    // At most room values wait at a time; 0 sets no bound.
    explicit HandOver(std::size_t room = 0) : room_(room) {}
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Gives a value once there is room; false, with the value dropped, when
    // the hand-over is closed (before or while it waits).
    bool push(T value) {
        std::unique_lock<std::mutex> lock(mutex_);
        has_room_.wait(lock, [this] { return closed_ || room_ == 0 || waiting_.size() < room_; });
        if (closed_) return false;
        waiting_.push_back(std::move(value));
        has_value_.notify_one();
        return true;
    }
    // Takes the next value once there is one; false when the hand-over is
    // closed and every value has been taken.
    bool pop(T& value) {
        std::unique_lock<std::mutex> lock(mutex_);
        has_value_.wait(lock, [this] { return closed_ || !waiting_.empty(); });
        return take(value);
    }
    // Takes the next value if one waits; never waits itself.
    bool try_pop(T& value) {
        std::lock_guard<std::mutex> lock(mutex_);
        return take(value);
    }
    // No more values: pushes fail from now on, and pops give what waits, then
    // false.
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        has_value_.notify_all();
        has_room_.notify_all();
    }

private:
    bool take(T& value) {
        if (waiting_.empty()) return false;
        value = std::move(waiting_.front());
        waiting_.pop_front();
        has_room_.notify_one();
        return true;
    }

    const std::size_t room_;
    std::mutex mutex_;
    std::condition_variable has_value_, has_room_;
    std::deque<T> waiting_;
    bool closed_ = false;
};

}  // namespace velmora::cli
