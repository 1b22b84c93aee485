// What a fresh world costs in heap: every level build makes one, so its fixed pools show in the
// resident size of every run.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>

#include "PhysicsTestScene.h"

namespace oob::test {
namespace {

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountingMalloc = false;  // the sanitizer's allocator reports nothing to mallinfo2
#else
constexpr bool kCountingMalloc = true;
#endif

TEST(PhysicsMemory, AFreshWorldTakesLessThanHalfAMegabyte) {
    if (!kCountingMalloc) GTEST_SKIP() << "the heap is not glibc's";
    Scene scene;
    const std::size_t before = HeapInUse();
    PhysicsWorld::Of(scene);
    const std::size_t after = HeapInUse();
    // Bullet's default pools alone are 4.4 MB.
    EXPECT_LT(after > before ? after - before : 0, std::size_t{512} << 10);
}

}  // namespace
}  // namespace oob::test
