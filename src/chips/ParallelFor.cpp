#include "chips/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int threadsFor(int wanted)
{
    if (wanted > 0)
        return wanted;
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void parallelFor(int count, int threads, const std::function<void(int item, int worker)>& body,
                 const std::function<bool(int done)>& afterEach)
{
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&](int worker) {
        for (int item; !stop.load(std::memory_order_relaxed) && (item = next.fetch_add(1)) < count;) {
            try {
                body(item, worker);
            } catch (...) {
                std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
            }
            const int finished = done.fetch_add(1) + 1;
            if (worker == 0 && afterEach && !afterEach(finished))
                stop = true;
        }
    };
    std::vector<std::thread> helpers;
    for (int w = 1; w < std::min(threads, count); ++w) {
        try {
            helpers.emplace_back(work, w);
        } catch (const std::system_error&) {
            break;   // fewer threads, the same results
        }
    }
    work(0);
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
