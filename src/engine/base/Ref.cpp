#include "engine/base/Ref.h"

#include <atomic>
#include <cassert>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
// Objects may be made on worker threads (HTTP requests), so the count is atomic.
std::atomic<long> g_liveObjects{0};
}  // namespace

Ref::Ref() { g_liveObjects.fetch_add(1, std::memory_order_relaxed); }

Ref::~Ref() { g_liveObjects.fetch_sub(1, std::memory_order_relaxed); }

void Ref::retain() {
    assert(referenceCount_ > 0 && "retain on a freed object");
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0 && "release of a freed object");
    if (referenceCount_ == 0) {
        // Over-release: better a log line than freeing the object twice.
        log("Ref::release: object %p released more often than retained", static_cast<void*>(this));
        return;
    }
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

long Ref::liveObjectCount() { return g_liveObjects.load(std::memory_order_relaxed); }

}  // namespace engine
