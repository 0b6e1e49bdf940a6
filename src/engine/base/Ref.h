// Ref: the reference-counted base of every engine object.
//
// An object starts with one reference held by whoever made it. Static create()
// factories hand that reference to the autorelease pool, which drops it at the
// end of the frame, so anything not retained by then (added to a parent, run
// by the director, kept by a member that retained it) is freed.
#pragma once
#include <cstdint>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Adds one reference.
    void retain();
    /// Drops one reference; the object deletes itself at zero.
    void release();
    /// Hands one reference to the autorelease pool (dropped at the end of the frame).
    Ref* autorelease();
    uint32_t getReferenceCount() const { return referenceCount_; }

    /// Number of engine objects alive in this process (for leak tests).
    static long liveObjectCount();

protected:
    Ref();

private:
    uint32_t referenceCount_ = 1;
};

/// Retains p (if any) and releases old: the usual member-setter dance.
template <typename T>
void assignRetained(T*& member, T* p) {
    if (p) p->retain();
    if (member) member->release();
    member = p;
}

}  // namespace engine
