#pragma once
// Independent items of work spread over threads. Each item writes only what is its own, so the
// results are the same on any number of threads; the caller combines them in item order.

#include <functional>

// The threads a search asked for wanted may use: wanted itself, or one per core for 0.
int threadsFor(int wanted);

// Runs body(item, worker) for items 0..count-1 on up to threads threads (worker 0 is the calling
// thread, the others 1..threads-1), each item going to the next thread free. afterEach runs on
// the calling thread after each item it did, told how many items are done in all, and stops the
// handing out of items when it returns false. An exception thrown by a body comes out here once
// every thread is done.
void parallelFor(int count, int threads, const std::function<void(int item, int worker)>& body,
                 const std::function<bool(int done)>& afterEach = {});
