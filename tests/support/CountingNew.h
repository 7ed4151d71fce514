#pragma once
// Replaces the global operator new and delete of a test program so that a test can count its
// allocations, or make the non-throwing ones fail. Include it in exactly one file of a test
// program; it only counts, or fails, while a Counting object lives.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport::counting {

inline bool active = false;
inline long allocations = 0;
inline long nothrowLeft = -1;          // >= 0: that many more non-throwing allocations succeed
inline std::size_t nothrowLargest = 0; // > 0: non-throwing allocations larger than this fail

inline void* allocate(std::size_t n)
{
    if (active)
        ++allocations;
    return std::malloc(n ? n : 1);
}

inline void* allocateNothrow(std::size_t n)
{
    if (active) {
        if (nothrowLeft == 0 || (nothrowLargest > 0 && n > nothrowLargest))
            return nullptr;
        if (nothrowLeft > 0)
            --nothrowLeft;
    }
    return allocate(n);
}

} // namespace testsupport::counting

void* operator new(std::size_t n)
{
    if (void* p = testsupport::counting::allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return testsupport::counting::allocateNothrow(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return testsupport::counting::allocateNothrow(n); }
// The replacements pair with each other: malloc above, free here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace testsupport {

// Counts allocations (and optionally fails the non-throwing ones) while it lives.
struct Counting {
    explicit Counting(long nothrowAllowed = -1)
    {
        counting::allocations = 0;
        counting::nothrowLeft = nothrowAllowed;
        counting::active = true;
    }
    ~Counting()
    {
        counting::active = false;
        counting::nothrowLeft = -1;
        counting::nothrowLargest = 0;
    }
    long count() const { return counting::allocations; }
};

} // namespace testsupport
